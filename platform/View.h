#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Layer.h"
#include "platform/LiveObjects.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class RunLoop;
class View;
class ViewBacking;

// Accessibility roles, as a set of bits.
using AccessibilityTraits = uint64_t;
constexpr AccessibilityTraits AccessibilityTraitNone = 0;
constexpr AccessibilityTraits AccessibilityTraitButton = 1u << 0;
constexpr AccessibilityTraits AccessibilityTraitImage = 1u << 2;
constexpr AccessibilityTraits AccessibilityTraitStaticText = 1u << 6;
constexpr AccessibilityTraits AccessibilityTraitAdjustable = 1u << 12;
constexpr AccessibilityTraits AccessibilityTraitHeader = 1u << 16;
// A status that a screen reader announces whenever it shows.
constexpr AccessibilityTraits AccessibilityTraitStatus = 1u << 20;

constexpr long NotFound = -1;

// A key pressed while a view holds the keyboard focus, as every backend hands it to the views:
// the keys the platform gives a use by name, a key that types one printable character as that
// character, a modifier pressed alone, Shift apart from Control, Alt and Meta.
struct KeyEvent {
    enum class Key {
        Other,
        Left,
        Right,
        Up,
        Down,
        PageUp,
        PageDown,
        Home,
        End,
        Return,
        Space,
        Tab,
        Escape,
        Character,
        Modifier, // Shift, Control, Alt, Meta or a lock key, alone
    };
    Key key = Key::Other;
    std::string text; // what a Character key types
    bool shift = false;
    bool otherModifiers = false; // Control, Alt or Meta
};

// The pointer over a view, in the view's bounds' coordinates.
struct PointerEvent {
    enum class Kind { Down, Move, Up, Leave };
    Kind kind = Kind::Move;
    Point at; // none for Leave
};

// A point marked over a view's picture, above its sublayers and inside its border: a dot in the
// palette's highlight colour (none where there is no point to show) and a label along the top.
struct OverlayMark {
    std::optional<Point> dot;
    std::string label;
    friend bool operator==(const OverlayMark&, const OverlayMark&) = default;
};

// What holds views: a superview holds its subviews, an interface file the views at its top. A view
// that is held changes hands only by being handed over.
class ViewHolder {
public:
    // Gives up `view` to the caller; nullptr, and nothing changes, when this does not hold it.
    virtual std::unique_ptr<View> handOver(const View& view) = 0;

protected:
    ~ViewHolder() = default;
};

// A rectangular area of the screen with its own layer, placed in its superview by its frame.
//
// Frames set inside an animation block take effect in the model at once (frame() reports them)
// while the picture moves there over the block's duration.
class View : public Object, public ViewHolder {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    Rect frame() const { return m_frame; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return {0.0f, 0.0f, m_frame.width(), m_frame.height()}; }
    Point center() const { return {m_frame.midX(), m_frame.midY()}; }
    void setCenter(const Point& center);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);

    View* superview() const { return m_superview; }
    // The subviews, back to front.
    std::vector<View*> subviews() const;
    // Adds `view` in front of the other subviews; this view owns it from then on.
    void addSubview(std::unique_ptr<View> view);
    // The same for a view that a view or an interface file holds: its holder hands it over first.
    // A view that nothing holds goes in by the form above; here it is refused.
    void addSubview(View* view);
    // Takes the view out of its superview and hands its ownership to the caller (nullptr, and
    // nothing changes, when the view has no superview).
    std::unique_ptr<View> removeFromSuperview();

    Layer& layer() { return *m_layer; }
    const Layer& layer() const { return *m_layer; }

    void setNeedsDisplay();
    // The view's own drawing, between its layer's background and its sublayers. Draws nothing.
    virtual void drawRect(const Rect& rect);

    // What the view draws over everything else it shows; none draws nothing.
    void setOverlayMark(std::optional<OverlayMark> mark);
    const std::optional<OverlayMark>& overlayMark() const { return m_overlayMark; }

    // Keys, while the view holds the keyboard focus: true when the view handled `key`, before
    // the platform's own use of it (the arrows that move among a container's elements).
    virtual bool keyPressed(const KeyEvent& key);
    // Whether the view takes `key` now before the window's shortcuts (Escape, which closes the
    // screen in front) see it.
    virtual bool takesKeyBeforeShortcuts(const KeyEvent& key) const;
    // The keyboard focus has gone to another control (not merely to another window).
    virtual void keyboardFocusLost();

    // While the view tracks the pointer, it hears where the pointer is over its bounds (in its
    // bounds' coordinates), or that it is not over them.
    void setTracksPointer(bool tracks);
    virtual void pointerMoved(std::optional<Point> at);

    // Says `text` to a screen reader, if one listens.
    void announce(const std::string& text);

    // The frame in the coordinates of the screen the view is shown on.
    Rect convertRectToScreen(const Rect& rect) const;

    // Accessibility.
    virtual bool isAccessibilityElement() const;
    std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(const std::string& label);
    std::string accessibilityHint() const { return m_accessibilityHint; }
    void setAccessibilityHint(const std::string& hint);
    AccessibilityTraits accessibilityTraits() const { return m_accessibilityTraits; }
    void setAccessibilityTraits(AccessibilityTraits traits) { m_accessibilityTraits = traits; }
    virtual Rect accessibilityFrame() const { return convertRectToScreen(bounds()); }

    // The parts of a view that takes the keyboard focus as one stop and moves it among them with
    // the arrow keys, as frames in its bounds, in that order; none (the default) keeps the focus
    // on the view as a whole. A container answers where its elements lie, in their order, without
    // making them: only a screen reader's query makes those, and without one they never exist.
    virtual std::vector<Rect> focusableParts() const;

    // A view that is an accessibility container answers for elements of its own; -1 means the
    // view is not a container. Only the accessibility machinery asks (a screen reader's query).
    virtual long accessibilityElementCount();
    virtual Object* accessibilityElementAtIndex(long index);
    virtual long indexOfAccessibilityElement(Object* element);

    // The run loop of the screen the view is shown on; none outside any.
    RunLoop* runLoop() const;
    // A view reaches only what the hierarchy it is in hands it (its backing's services), never the
    // application.
    Application* application() const = delete;
    void setApplication(Application* application) = delete;

    // Platform use.
    ViewBacking& backing() const { return *m_backing; }
    // What holds this view outside any hierarchy (an interface file, for the views at its top),
    // until it is put into one. Ignored while the view has a superview, which holds it.
    void setHolder(ViewHolder* holder);

protected:
    explicit View(std::unique_ptr<ViewBacking> backing);
    // Takes `subview` out of the subviews and hands it to the caller, leaving its picture where it
    // is (nullptr if it is not a subview of this view).
    std::unique_ptr<View> takeSubview(const View& subview);

private:
    std::unique_ptr<View> handOver(const View& view) override { return takeSubview(view); }
    void layerNeedsDisplay(const std::vector<Rect>& areas);

    std::unique_ptr<ViewBacking> m_backing;
    std::unique_ptr<Layer> m_layer;
    ViewHolder* m_holder = nullptr; // the superview while there is one
    Live<LiveKind::View> m_counted;
    Rect m_frame;
    bool m_hidden = false;
    Color m_backgroundColor = Color::clearColor();
    View* m_superview = nullptr;
    std::vector<std::unique_ptr<View>> m_subviews;
    std::string m_accessibilityLabel;
    std::string m_accessibilityHint;
    AccessibilityTraits m_accessibilityTraits = AccessibilityTraitNone;
    std::optional<OverlayMark> m_overlayMark;

    friend class ViewBacking;
};

// An element that a screen reader reads inside a container view, at a frame of its own.
class AccessibilityElement : public Object {
public:
    explicit AccessibilityElement(View* container)
        : m_container(container)
    {
    }

    View* accessibilityContainer() const { return m_container; }
    std::string accessibilityLabel() const { return m_label; }
    void setAccessibilityLabel(const std::string& label) { m_label = label; }
    AccessibilityTraits accessibilityTraits() const { return m_traits; }
    void setAccessibilityTraits(AccessibilityTraits traits) { m_traits = traits; }
    Rect accessibilityFrame() const { return m_frame; }
    void setAccessibilityFrame(const Rect& frame) { m_frame = frame; }

private:
    View* m_container;
    std::string m_label;
    AccessibilityTraits m_traits = AccessibilityTraitNone;
    Rect m_frame;
};

} // namespace platform
