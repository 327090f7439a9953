#pragma once
// PvPUserModel: one player of a battle answer (an opponent, a ranking row): id, name, avatar,
// push id, whether they take battle notifications, and their battle points and ranking.
//
// Points and ranking are sealed values: a player looking for their ranking in memory will not
// find it plain. The numbers arrive as decimal text; plain numbers are taken as well.

#include <cstdint>
#include <string>

#include "data/SealedNumber.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class PvPUserModel : public engine::Ref {
public:
    // One player object of a battle answer; null when `dictionary` is not a dictionary. A
    // missing "point" or "rank" reads as 0, missing texts stay empty.
    static engine::RefPtr<PvPUserModel> createFromDictionary(const engine::Value& dictionary);
    // The answer's form: every value as text, points and ranking as their plain decimal text.
    engine::Value createDictionary() const;

    PvPUserModel();
    ~PvPUserModel() override = default;

    virtual const std::string& getUserID() const { return userID_; }
    virtual void setUserID(std::string id) { userID_ = std::move(id); }
    virtual const std::string& getUserName() const { return name_; }
    virtual void setUserName(std::string name) { name_ = std::move(name); }
    // The avatar picture's address.
    virtual const std::string& getImage() const { return avatar_; }
    virtual void setImage(std::string url) { avatar_ = std::move(url); }
    virtual const std::string& getPushId() const { return pushID_; }
    virtual void setPushId(std::string id) { pushID_ = std::move(id); }
    // 1 when the player takes battle notifications.
    virtual int32_t getGetPush() const { return getPush_; }
    virtual void setGetPush(int32_t on) { getPush_ = on; }

    // Battle points.
    int32_t getScore() const { return point_.get(); }
    void setScore(int32_t points) { point_.set(points); }
    int32_t getRanking() const { return rank_.get(); }
    void setRanking(int32_t rank) { rank_.set(rank); }

private:
    std::string userID_;
    std::string name_;
    std::string avatar_;
    std::string pushID_;
    int32_t getPush_ = 0;
    SealedNumber point_;
    SealedNumber rank_;
};
