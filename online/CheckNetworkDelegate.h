#pragma once
// CheckNetworkDelegate: the screen that hears the answer of CheckNetwork::checkInternet.

class CheckNetworkDelegate {
public:
    // On the main loop; true when the platform says the device is online.
    virtual void checkInternetDidChecked(bool connected) = 0;

protected:
    ~CheckNetworkDelegate() = default;
};
