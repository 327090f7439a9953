#pragma once
// NetworkChangeReceiver: turns the platform's connectivity news into a notification.
//
// start() registers the handler of "setNetworkReciever" for the whole run and asks the platform
// to report; every report ("status" exactly "true": online) posts
// "k-notiffy-change-network-connection" with a boolean on the main loop. A report that is not
// a dictionary is dropped. UserManager::setNetworkReciever calls start() at start-up; calling
// it again replaces the registration, so the notification is never posted twice per report.

#include "engine/base/Value.h"

class NetworkChangeReceiver {
public:
    static void start();

private:
    static void onReport(const engine::Value& report);
};
