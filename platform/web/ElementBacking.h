#pragma once

#include "platform/core/ViewBacking.h"
#include "platform/web/DomListener.h"

#include <emscripten/val.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// What shows a view in the page: an element placed absolutely at the view's presentation frame
// in its superview's element, whose CSS pixels are points. Hidden views are not displayed; the
// subviews' elements follow in order, back to front. What a particular view shows (a canvas, a
// button, a field) its own backing adds.
class ElementBacking : public ViewBacking {
public:
    ElementBacking(View& view, emscripten::val element);
    ~ElementBacking() override;

    emscripten::val element() const { return m_element; }

    void applyPresentationFrame(const Rect& frame) override;
    void attachToSuperview(ViewBacking* superview) override;
    void setHidden(bool hidden) override;
    // Controls show the colour behind themselves; a plain view draws its layer's instead.
    void setBackgroundColor(const Color& color) override;
    // aria-label from the view's accessibility label, the description from its hint.
    void accessibilityChanged() override;
    void setOverdraws(bool) override { }
    void update(const std::vector<Rect>&) override { }
    // Only a plain view follows the pointer (its canvas backing does); a control's element has
    // no use for where the pointer is.
    void setTracksPointer(bool) override { }
    // Shown to a screen reader; a control on an element of its own kind shows it there.
    void setEnabled(bool enabled) override;

    // A view whose frame and picture both lie wholly outside its superview is out of sight, as on
    // the desktop: it takes no keyboard focus and a screen reader passes it by. Checked as the
    // picture moves, and by the focus keeper as a screen is about to come in.
    void updateSight();

    // Hears `type` events on the element for as long as the backing lives.
    void listen(const std::string& type, DomListener::Handler handler);

    static ElementBacking& of(const View& view);

protected:
    // The element that a screen reader reads the view by (the control inside, for some).
    virtual emscripten::val accessibleElement() const { return m_element; }
    // The superview's element, or undefined outside any.
    const emscripten::val& superElement() const { return m_superElement; }
    // A view its superview scrolls (a list's row) is in sight wherever its frame lies.
    virtual bool scrolledBySuperview() const { return false; }
    // Shows the element with `display` or hides it. A control that held the keyboard focus passes
    // it on, as on the desktop; a status is announced as it shows.
    void showOrHide(bool hidden, const char* display);
    // Called when the view moved or changed size.
    virtual void frameChanged() { }
    // What a reader says after the element's name and role (none when empty): the text of a
    // hidden element that `target` names with aria-describedby, which every engine reads
    // (WebKitGTK passes aria-description by).
    void setDescription(const emscripten::val& target, const std::string& text);

private:
    emscripten::val m_element;
    emscripten::val m_superElement = emscripten::val::undefined();
    std::vector<std::unique_ptr<DomListener>> m_listeners;
    emscripten::val m_description = emscripten::val::undefined();
    bool m_inSight = true;
};

} // namespace platform
