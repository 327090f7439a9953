#pragma once
// AdsModel: one ad placement of the web service's ad list: the placement id asked for at the
// ad network, how often it is shown (every freq-th screen of its kind) and the kind of screen.
//
// The service sends every value as text, numbers as decimal text; plain numbers are taken as
// well, in case the service ever stops quoting them.

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"

class AdsModel : public engine::Ref {
public:
    // One element of the answer's "data" array; null when `dictionary` is not a dictionary.
    // Missing texts stay empty and missing numbers read as 0.
    static engine::RefPtr<AdsModel> createFromDictionary(const engine::Value& dictionary);
    // The answer's form: every value as text.
    engine::Value createDictionary() const;

    ~AdsModel() override = default;

    virtual const std::string& getID() const { return id_; }
    virtual const std::string& getName() const { return name_; }
    virtual int32_t getPos() const { return pos_; }
    // 0 or less: the service asks for no ad of this kind.
    virtual int32_t getFreq() const { return freq_; }
    // The kind of screen (3: the round result screens).
    virtual int32_t getTime() const { return time_; }
    virtual int32_t getKind() const { return kind_; }

    void setID(std::string id) { id_ = std::move(id); }
    void setName(std::string name) { name_ = std::move(name); }
    void setPos(int32_t pos) { pos_ = pos; }
    void setFreq(int32_t freq) { freq_ = freq; }
    void setTime(int32_t time) { time_ = time; }
    void setKind(int32_t kind) { kind_ = kind; }

private:
    std::string id_;
    std::string name_;
    int32_t freq_ = 0;
    int32_t pos_ = 0;
    int32_t time_ = 0;
    int32_t kind_ = 0;
};
