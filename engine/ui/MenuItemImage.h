#pragma once
// MenuItemImage: a picture menu item made straight from picture files.

#include <string>

#include "engine/ui/MenuItemSprite.h"

namespace engine {

class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal picture is missing; a missing selected or disabled picture only
    // leaves that look to the normal one. "" means no picture.
    static RefPtr<MenuItemImage> create(const std::string& normalFile,
                                        const std::string& selectedFile,
                                        const std::string& disabledFile,
                                        Callback callback = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normalFile,
                                        const std::string& selectedFile,
                                        Callback callback = nullptr) {
        return create(normalFile, selectedFile, "", std::move(callback));
    }
};

}  // namespace engine
