/*
 * Hangs a host's extra buttons and text lines on the end panel and the title screen, and keeps
 * them placed. Offer builds the pieces once and holds them in Refs, and the text setters write
 * through those Refs, doing nothing for a piece that was not built. LateUpdate turns the end
 * panel's buttons on or off from runKept and the game state. The row's arrange callback then runs
 * ArrangeEndPanel, which gives room only to the buttons that are on. The title's line is placed
 * from LateUpdate instead, by CentreDailyLine.
 */
#include "Scripts/RunOffers.h"

#include <algorithm>

#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/MainMenu.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

using SF = SpriteFactory;

// Looks through the direct children only and returns the first Text found, or null when no child
// has one.
Text* LabelOf(Button& b) {
    for (SceneObject* child : b.Object().Children())
        if (Text* t = child->GetBehaviour<Text>()) return t;
    return nullptr;
}

constexpr int OfferSize = 24;
constexpr int LineSize = 21;

constexpr Rgba TagShade{0.12f, 0.14f, 0.12f, 0.75f};

Button* Offer(SceneObject& parent, const char* label, Rgba colour, std::function<void()> action, Vec2 min, Vec2 max) {
    Button* b = UIHelper::MakeButton(parent, label, OfferSize, colour, std::move(action));
    Place(b->Object(), min, max);
    // One line, however narrow its button is made.
    if (Text* text = LabelOf(*b)) text->horizontalOverflow = HorizontalOverflow::Overflow;
    return b;
}

// The widest line of `text` as laid out at `scale` (its natural width: it
// does not wrap).
float LineWidth(Text& text, float scale) {
    // An empty text counts as zero wide without being laid out, so its button or tag shrinks to
    // its margins.
    if (text.text.empty()) return 0.0f;
    return text.LayoutFor(Widget::Of(text.Object()).Rect(), scale).size.x;
}

// `object` covers `r` (pixels) of `panel`.
void Cover(SceneObject& object, const ScreenRect& panel, const ScreenRect& r) {
    Widget& w = Widget::Of(object);
    // Pixels become fractions of the panel: on a panel from x 100 to 500, a box from 200 to 300
    // gets anchors 0.25 and 0.5. Fractions below 0 or above 1 put the object outside the panel, as
    // the daily tag needs. The panel must have a positive width and height, which ArrangeEndPanel
    // checks before it calls this.
    w.SetAnchors({(r.x0 - panel.x0) / panel.Width(), (r.y0 - panel.y0) / panel.Height()},
                 {(r.x1 - panel.x0) / panel.Width(), (r.y1 - panel.y0) / panel.Height()});
}

}  // namespace

void RunOffers::Offer(HUD& panels, MainMenu& menu, Actions given) {
    // Stored before the buttons are made: each button gets a copy of its action, and the tests
    // below read the member because `given` has been moved from.
    actions = std::move(given);
    hud = &panels;
    // Between the figures and the designed buttons of the end panel, laid
    // out by ArrangeEndPanel (the boxes here are only where they start).
    if (SceneObject* end = panels.EndPanel()) {
        SceneObject* row = GetScene().CreateObject("Offers", end);
        Widget& box = Widget::Of(*row);
        // Stretched over the whole panel, so that fractions of the row's box are also fractions of
        // the panel.
        box.Stretch();
        if (actions.watch)
            watchButton = ::Offer(*row, "Watch replay", SF::SkyBlue, actions.watch, {0.06f, 0.315f}, {0.34f, 0.40f});
        if (actions.lastMoments)
            momentsButton = ::Offer(*row, "See the last moments", SF::SkyBlue, actions.lastMoments, {0.36f, 0.315f},
                                    {0.64f, 0.40f});
        if (actions.keep)
            keepButton = ::Offer(*row, actions.keepLabel.c_str(), SF::GrassGreen, actions.keep, {0.66f, 0.315f},
                                 {0.94f, 0.40f});
        Text* line = UIHelper::MakeText(*row, "", LineSize, SF::InkDark, TextAnchor::MiddleCenter);
        line->hitTarget = false;
        Place(line->Object(), {0.05f, 0.005f}, {0.95f, 0.075f});
        notice = line;
        // A tag hung under the panel, in the shade of the replay's headings.
        SceneObject* tag = GetScene().CreateObject("DailyTag", row);
        // Y grows upwards, so negative fractions lie below the panel's bottom edge.
        Place(*tag, {0.3f, -0.1f}, {0.7f, -0.02f});
        Image* shade = tag->AddBehaviour<Image>();
        shade->sprite = SF::RoundedRect(TagShade, 64, 32, 0.3f);
        shade->type = ImageType::Sliced;
        shade->hitTarget = false;
        Text* tagText = UIHelper::MakeText(*tag, "", LineSize, SF::Cream, TextAnchor::MiddleCenter);
        tagText->horizontalOverflow = HorizontalOverflow::Overflow;
        Widget::Of(tagText->Object()).Stretch();
        // Hidden until SetDailyTag is given a line that is not empty.
        tag->SetActive(false);
        dailyTag = tag;
        dailyTagText = tagText;
        // The callback holds a Ref and asks it on each call, so a layout that comes after this
        // behaviour is gone does nothing.
        box.arrange = [self = Ref<RunOffers>(this)](const UIRoot& root, const ScreenRect& panel) {
            if (RunOffers* offers = self.Get()) offers->ArrangeEndPanel(root, panel);
        };
    }
    // Right of PLAY, above the record line.
    if (SceneObject* title = menu.Panel()) {
        if (actions.daily)
            dailyButton = ::Offer(*title, "Daily garden", SF::SunYellow, actions.daily, {0.70f, 0.29f}, {0.93f, 0.39f});
        // Made even when there is no daily action. CentreDailyLine needs the button, so without
        // one the line stays in the box given here.
        Text* line = UIHelper::MakeText(*title, "", LineSize, SF::InkDark, TextAnchor::MiddleCenter);
        line->hitTarget = false;
        line->horizontalOverflow = HorizontalOverflow::Overflow;
        // Under the button until the line is measured (CentreDailyLine).
        Place(line->Object(), {0.70f, 0.205f}, {0.93f, 0.27f});
        dailyLine = line;
    }
}

void RunOffers::SetNotice(const std::string& line) {
    if (Text* t = notice.Get()) t->text = line;
}

// Only the text changes here; the box follows at the next LateUpdate, which measures the new line.
void RunOffers::SetDailyLine(const std::string& line) {
    if (Text* t = dailyLine.Get()) t->text = line;
}

// Only stores the flag; the buttons change at the next LateUpdate.
void RunOffers::SetRunKept(bool kept) { runKept = kept; }

// The whole tag object is switched, so its shade goes with the text when the line is empty.
void RunOffers::SetDailyTag(const std::string& line) {
    if (Text* t = dailyTagText.Get()) t->text = line;
    if (SceneObject* tag = dailyTag.Get()) tag->SetActive(!line.empty());
}

// Includes offers that are switched off, which ArrangeEndPanel filters out itself. The order here
// is the order in which the row is laid out.
std::vector<Button*> RunOffers::EndOffers() const {
    std::vector<Button*> made;
    for (const Ref<Button>* b : {&watchButton, &momentsButton, &keepButton})
        if (Button* button = b->Get()) made.push_back(button);
    return made;
}

// Takes the free band between the top of the designed buttons and the bottom of the figures,
// shares its height among the row, its gaps and sometimes the line, then sets every box through
// Cover. It works from the sizes of this layout alone, so it can run again at any time.
void RunOffers::ArrangeEndPanel(const UIRoot& root, const ScreenRect& panel) {
    const HUD* panels = hud.Get();
    const float scale = root.Scale();
    // Written as "not greater than zero" so that a not-a-number leaves here too; the sizes are
    // divided by later.
    if (!panels || !(panel.Width() > 0.0f) || !(panel.Height() > 0.0f) || !(scale > 0.0f)) return;
    const bool large = root.LayoutFactor() > 1.0f;
    // Where the designed parts are in this layout.
    ScreenRect designed{panel.x1, panel.y1, panel.x0, panel.y0};
    // The union starts inside out, its low corner at the panel's top right, so the first button
    // sets it. With no button its height stays negative and the check after the loop returns.
    for (const Button* b : {panels->PlayAgainButton(), panels->MainMenuButton()}) {
        if (!b) continue;
        const ScreenRect r = Widget::Of(b->Object()).Place(panel, scale, large);
        designed = {std::min(designed.x0, r.x0), std::min(designed.y0, r.y0), std::max(designed.x1, r.x1),
                    std::max(designed.y1, r.y1)};
    }
    if (!(designed.Height() > 0.0f)) return;
    // Without the figures, the band reaches up to the panel's top.
    float top = panel.y1;
    if (Text* stats = panels->EndStats()) top = Widget::Of(stats->Object()).Place(panel, scale, large).y0;

    // Only offers that are switched on take up width, so the ones left are centred without a hole.
    // It asks for the button's own flag, the one LateUpdate sets.
    const std::vector<Button*> offers = [this] {
        std::vector<Button*> shown;
        for (Button* b : EndOffers())
            if (b->Object().ActiveSelf()) shown.push_back(b);
        return shown;
    }();
    Text* line = notice.Get();
    const float em = static_cast<float>(offers.empty() ? OfferSize * scale : LabelOf(*offers.front())->PixelSize(scale));
    const float lineEm = static_cast<float>(line ? line->PixelSize(scale) : LineSize * scale);
    const float lineHeight = lineEm * 1.3f;
    const float least = 0.25f * em;  // never closer than this

    // The line under the designed buttons where it fits there with room
    // round it; else between them and the row.
    float lo = designed.y1;
    float rowLeft = top - lo;
    const float under = designed.y0 - panel.y0;
    // The line needs its height of 1.3 em and a gap of 0.6 em above and below: 2.5 em, or 52.5
    // pixels for text of 21 pixels.
    const bool lineUnder = under >= lineHeight + 2.0f * OfferGap * lineEm;
    const float rowPreferred = 1.6f * em, rowLeast = 1.2f * em;
    // One gap below the row and one above it; a line placed in the band adds a third.
    int gaps = 2;
    if (!lineUnder) {
        rowLeft -= lineHeight;
        ++gaps;
    }
    // With em 24 and two gaps, a band of 80 leaves 51.2 after full gaps, so the row takes its
    // preferred 38.4 and each gap 20.8. A band of 40 leaves only 11.2, so the row is held at 28
    // and each gap at the least, 6. The lower bound is at most 1.2 em, so it stays below the upper
    // one, as std::clamp requires.
    const float rowHeight = std::clamp(rowLeft - gaps * OfferGap * em, std::min(rowLeast, rowLeft - gaps * least),
                                       rowPreferred);
    const float gap = std::max(least, (rowLeft - rowHeight) / static_cast<float>(gaps));
    const float inset = 0.05f * panel.Width();
    if (line) {
        const ScreenRect r = lineUnder ? ScreenRect{panel.x0 + inset, panel.y0 + 0.5f * (under - lineHeight),
                                                    panel.x1 - inset, panel.y0 + 0.5f * (under + lineHeight)}
                                       : ScreenRect{panel.x0 + inset, lo + gap, panel.x1 - inset, lo + gap + lineHeight};
        Cover(line->Object(), panel, r);
        // The line now fills the bottom of the band, so the row starts one gap above the line's
        // top.
        if (!lineUnder) lo = r.y1;
    }

    // The row: each offer its label's width and a margin each side, centred.
    if (!offers.empty()) {
        std::vector<float> widths;
        float text = 0.0f;
        for (Button* b : offers) {
            Text* label = LabelOf(*b);
            widths.push_back(label ? LineWidth(*label, scale) : 0.0f);
            text += widths.back();
        }
        const float n = static_cast<float>(offers.size());
        const float room = panel.Width() - 2.0f * inset;
        // The margins shrink (to a quarter em) before the labels would touch.
        float pad = OfferPadding * em, between = OfferGap * em;
        const float wanted = text + 2.0f * n * pad + (n - 1.0f) * between;
        if (wanted > room) {
            const float spare = std::max(0.0f, room - text);
            const float margins = 2.0f * n * pad + (n - 1.0f) * between;
            // With em 24 and three offers, the margins come to 144. Labels of 300 in a room of 400
            // leave 100 spare, so k is about 0.69 and the row is exactly 400 wide. The floor, 6 /
            // 19.2, keeps a quarter em each side of a label; once it applies, the row may pass the
            // room but stays centred.
            const float k = std::max(spare / margins, least / pad);
            pad *= k;
            between *= k;
        }
        const float total = text + 2.0f * n * pad + (n - 1.0f) * between;
        float x = panel.Center().x - 0.5f * total;
        const float y0 = lo + gap;
        for (std::size_t i = 0; i < offers.size(); ++i) {
            const float w = widths[i] + 2.0f * pad;
            Cover(offers[i]->Object(), panel, {x, y0, x + w, y0 + rowHeight});
            x += w + between;
        }
    }

    // The daily garden's tag, hung under the panel.
    if (Text* tagText = dailyTagText.Get(); tagText && dailyTag.Get()) {
        // Sized from its own text at each layout, whether or not the tag is showing.
        const float w = LineWidth(*tagText, scale) + 2.0f * OfferPadding * lineEm;
        const float h = lineHeight + 0.4f * lineEm;
        const float y1 = panel.y0 - least;
        Cover(*dailyTag.Get(), panel, {panel.Center().x - 0.5f * w, y1 - h, panel.Center().x + 0.5f * w, y1});
    }
}

void RunOffers::LateUpdate() {
    const GameManager* gm = GameManager::Instance();
    const bool lost = gm && gm->State() == GameState::GameOver;
    if (Button* b = watchButton.Get()) b->Object().SetActive(runKept);
    if (Button* b = keepButton.Get()) b->Object().SetActive(runKept);
    // Needs both a kept run and a lost one; with no GameManager `lost` is false and the button
    // stays off.
    if (Button* b = momentsButton.Get()) b->Object().SetActive(runKept && lost);
    CentreDailyLine();
}

// Moves the line sideways only; its height on the title stays as Offer placed it.
void RunOffers::CentreDailyLine() {
    Text* line = dailyLine.Get();
    Button* button = dailyButton.Get();
    SceneObject* panel = line ? line->Object().Parent() : nullptr;
    const UIRoot* root = line ? UIRoot::Above(line->Object()) : nullptr;
    if (!line || !button || !panel || !root) return;
    Widget& box = Widget::Of(line->Object());
    const ScreenRect under = Widget::Of(button->Object()).Rect();
    const ScreenRect safe = root->Bounds();
    // What the panel's children are placed in: a panel that bleeds past the
    // safe area to the screen's edges still places them inside it.
    ScreenRect parent = Widget::Of(*panel).Rect();
    parent = {std::max(parent.x0, safe.x0), std::max(parent.y0, safe.y0), std::min(parent.x1, safe.x1),
              std::min(parent.y1, safe.y1)};
    if (!(parent.Width() > 0.0f) || !(under.Width() > 0.0f) || line->text.empty()) return;
    // Laid out as it is drawn (the same box and scale), so this costs nothing more.
    const float width = std::min(line->LayoutFor(box.Rect(), box.LayoutScale()).size.x, safe.Width());
    float x0 = under.Center().x - width * 0.5f;
    x0 = std::clamp(x0, safe.x0, safe.x1 - width);
    const float x1 = x0 + width;
    // Fractions of the clipped parent, not of the panel's full box, since that is what the
    // children are placed in.
    box.anchorMin.x = (x0 - parent.x0) / parent.Width();
    box.anchorMax.x = (x1 - parent.x0) / parent.Width();
}
