#pragma once
// MapModel: one location of the campaign: its picture on the paper map, the backdrop of its
// levels' play screen, and its levels in play order with the place of each level's button.
//
// Maps follow each other by id (the map after map n is map n + 1), and the id also picks the
// particle effect of the play screen. Positions are in layout points: the map's own position
// is the bottom-left corner of its picture on the paper map, the others are inside the picture.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/math/Vec2.h"

class MapModel : public engine::Ref {
public:
    // One entry of "levels": a campaign level id and the centre of its button.
    struct Level {
        int32_t level = 0;
        engine::Vec2 position;
    };

    // One entry of "MapModel.json"; null when `dictionary` is not a dictionary. A missing key
    // leaves an empty text, a zero position or no levels; level entries that are not objects
    // are left out.
    static engine::RefPtr<MapModel> createFromDictionary(const engine::Value& dictionary);
    // The file form, every key written.
    engine::Value createDictionary() const;

    ~MapModel() override = default;

    virtual int32_t getID() const { return id_; }
    virtual void setID(int32_t id) { id_ = id; }
    virtual const std::string& getName() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    virtual const std::string& getImage() const { return image_; }
    virtual void setImage(std::string file) { image_ = std::move(file); }
    // The picture shown while the map is locked.
    virtual const std::string& getImageSelect() const { return imageSelect_; }
    virtual void setImageSelect(std::string file) { imageSelect_ = std::move(file); }
    virtual const std::string& getBackground() const { return background_; }
    virtual void setBackground(std::string file) { background_ = std::move(file); }
    virtual const std::string& getDescription() const { return description_; }
    virtual void setDescription(std::string text) { description_ = std::move(text); }
    virtual engine::Vec2 getPos() const { return pos_; }
    virtual void setPos(engine::Vec2 pos) { pos_ = pos; }
    virtual engine::Vec2 getNamePos() const { return namePos_; }
    virtual void setNamePos(engine::Vec2 pos) { namePos_ = pos; }
    virtual engine::Vec2 getFriendPos() const { return friendPos_; }
    virtual void setFriendPos(engine::Vec2 pos) { friendPos_ = pos; }
    virtual const std::vector<Level>& getLevels() const { return levels_; }
    virtual void setLevels(std::vector<Level> levels) { levels_ = std::move(levels); }

private:
    int32_t id_ = 0;
    std::string name_;
    std::string description_;
    std::string image_;
    std::string imageSelect_;
    std::string background_;
    engine::Vec2 pos_;
    engine::Vec2 namePos_;
    engine::Vec2 friendPos_;
    std::vector<Level> levels_;
};
