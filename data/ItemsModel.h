#pragma once
// ItemsModel: one of the ten support items as the item dialogs and the play screen's item bar
// show it: its id (which also decides what its gem does on the board), name, picture frame and
// description.

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class ItemsModel : public engine::Ref {
public:
    // One entry of "ItemsModel.json"; null when `dictionary` is not a dictionary.
    static engine::RefPtr<ItemsModel> createFromDictionary(const engine::Value& dictionary);
    engine::Value createDictionary() const;

    ~ItemsModel() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    virtual const std::string& getImage() const { return image_; }
    virtual void setImage(std::string frame) { image_ = std::move(frame); }
    virtual const std::string& getDescription() const { return description_; }
    virtual void setDescription(std::string text) { description_ = std::move(text); }

private:
    int32_t id_ = 0;
    std::string name_;
    std::string image_;
    std::string description_;
};
