/*
 * Loads each named file as a sprite and hands it to the image setters of the base class.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/sprite/Sprite.h"

namespace engine {

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile,
                                            const std::string& selectedFile,
                                            const std::string& disabledFile, Callback callback) {
    auto normal = Sprite::create(normalFile);
    // Checked before the item is made, since setNormalImage ignores null and would leave an item
    // without a picture or a size.
    if (!normal) return nullptr;
    auto item = makeRef<MenuItemImage>();
    item->setNormalImage(normal);
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    if (!disabledFile.empty()) item->setDisabledImage(Sprite::create(disabledFile));
    item->setCallback(std::move(callback));
    return item;
}

}  // namespace engine
