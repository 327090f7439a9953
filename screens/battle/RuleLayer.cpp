/*
 * Builds the rules dialog once in init() and then waits for a way out. create() hands the layer
 * back after init() has found the paper; init() also makes the touch listener, which onEnter()
 * attaches to the paper. The back key and a touch beside the paper end in the same close()
 * callback, which tells the delegate. Banner and scroll view are children of the paper and placed
 * in its coordinates.
 */
#include "screens/battle/RuleLayer.h"

#include <cstdio>

#include "engine/scene/Director.h"
#include "engine/ui/WidgetTouch.h"
#include "online/Tracking.h"
#include "widgets/Pictures.h"

using namespace engine;

namespace {
constexpr const char* kPaperPicture = "sp_puzzle_paper.png";
constexpr const char* kRulesPicture = "sp_battle_rule.png";
// A pulse from the paper's own size on the way in; the way out shrinks it to nothing.
constexpr ModalLayer::PopTimings kPulse{1.0f, 0.1f, 0.05f};
constexpr ModalLayer::PopTimings kShrink{0.01f, 0.1f, 0.05f};
// The rules keep this much of the paper free at its sides and bottom, and under the banner.
constexpr float kSideMargin = 50;
constexpr float kBottomMargin = 40;
constexpr float kUnderBanner = 20;
}  // namespace

RefPtr<RuleLayer> RuleLayer::create() {
    auto layer = makeRef<RuleLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

RuleLayer::RuleLayer() : ModalLayer("RuleLayer", Color4B(0, 0, 0, 200)) {
    // The back key leaves the way a touch beside the paper does.
    closesOnBack([this] {
        // delegate_ is read when the callback runs, so a delegate set or cleared before then still
        // counts.
        close([this] {
            if (delegate_) delegate_->ruleLayerDidExit(this);
        });
    });
}

RuleLayer::~RuleLayer() {
    // Null when init() gave up before making the listener.
    if (outside_) WidgetTouch::detach(outside_.get());
}

bool RuleLayer::init() {
    paper_ = pictures::sprite(kPaperPicture);
    if (!paper_) {
        std::fprintf(stderr, "tarnwick: the rules picture %s is missing\n", kPaperPicture);
        return false;
    }
    Tracking::trackScreenName("RuleLayer");

    const Size visible = Director::getInstance()->getVisibleSize();
    paper_->setPosition(Vec2(visible.width / 2, visible.height / 2));
    paper_->setName("sp_puzzle_paper");
    addChild(paper_, 1);
    const Size p = paper_->getContentSize();

    if (auto banner = pictures::sprite("sp_banron.png")) {
        // Centred on the paper's top edge, so its lower half covers paper and its upper half
        // sticks out; addRules() and isOnPaper() both allow for that.
        banner->setPosition(Vec2(p.width / 2, p.height));
        if (auto title = pictures::sprite("sp_titlerule.png")) {
            const Size b = banner->getContentSize();
            title->setPosition(Vec2(b.width / 2, b.height / 2));
            banner->addChild(title);
        }
        paper_->addChild(banner, 3);
        banner_ = banner;
    }
    addRules();

    // On the paper, so the scroll view inside hears a touch first and the dialog's own
    // swallowing after.
    outside_ = WidgetTouch::listenerFor(
        this, true, &RuleLayer::outsideTouchBegan, &RuleLayer::outsideTouchIgnored,
        &RuleLayer::outsideTouchIgnored, &RuleLayer::outsideTouchIgnored);

    popIn(paper_.get(), kPulse);
    setPopOut(paper_.get(), kShrink);
    return true;
}

void RuleLayer::addRules() {
    const Size p = paper_->getContentSize();
    const float bannerHalf = banner_ ? banner_->getContentSize().height / 2 : 0;
    // With a paper 1000 high and a banner 120 high the view is 1000 - 60 - 20 - 40 = 880 high. It
    // runs from 40 to 920, 20 under the banner's lower edge at 940.
    const Size view(p.width - 2 * kSideMargin,
                    p.height - bannerHalf - kUnderBanner - kBottomMargin);
    rules_ = ScrollView::create(view);
    rules_->setDirection(ScrollViewDirection::Vertical);
    rules_->setBounceable(false);
    rules_->setPosition(Vec2(kSideMargin, kBottomMargin));
    rules_->setName("rules");
    if (auto picture = pictures::sprite(kRulesPicture)) {
        const Size s = picture->getContentSize();
        Node* inner = rules_->getContainer();
        // Sized before the offset below is asked for, which depends on the container's height.
        inner->setContentSize(Size(view.width, s.height));
        picture->setPosition(Vec2(view.width / 2, s.height / 2));
        inner->addChild(picture);
    } else {
        std::fprintf(stderr, "tarnwick: the rules picture %s is missing\n", kRulesPicture);
    }
    // The rules are read from their top.
    rules_->setContentOffset(Vec2(0, rules_->minContainerOffset().y));
    paper_->addChild(rules_, 2);
}

void RuleLayer::onEnter() {
    ModalLayer::onEnter();
    WidgetTouch::attach(outside_, paper_.get());
}

// The point is brought into the paper's space, where the banner's bounding box also lives, so one
// rectangle spanning both can be tested. That rectangle includes the strips left and right of the
// banner's upper half.
bool RuleLayer::isOnPaper(Vec2 worldPoint) const {
    const Size p = paper_->getContentSize();
    Rect box(0, 0, p.width, p.height);
    if (banner_) box = box.unionWithRect(banner_->getBoundingBox());
    return box.containsPoint(paper_->convertToNodeSpace(worldPoint));
}

bool RuleLayer::outsideTouchBegan(const Touch& touch) {
    if (isOnPaper(touch.getLocation())) return false;
    close([this] {
        if (delegate_) delegate_->ruleLayerDidExit(this);
    });
    return true;
}
