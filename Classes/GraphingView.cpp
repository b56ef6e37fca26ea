#include "GraphingView.h"

#include "AudioGraph.h"
#include "platform/RunLoop.h"

#include <cmath>
#include <iterator>

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;
constexpr float margin = 10.0f;
constexpr float margins = 20.0f;
constexpr float valuesPerHeight = 7.0f;
// A step's tone is kept this long past its end, for the server's latency; at most this many are
// kept, the oldest going first when keys repeat faster.
constexpr double stepPlayerKept = 0.3;
constexpr size_t stepPlayersKept = 3;

std::unique_ptr<platform::AudioPlayer> playerFor(audiograph::Sound sound)
{
    return platform::AudioPlayer::initWithSamples(std::move(sound.samples),
        static_cast<unsigned>(sound.channels), static_cast<unsigned>(sound.sampleRate));
}

// X for the sample x (as a double) and the graph's margin x0 and width w: add, divide, multiply,
// add, in double, rounded to a float.
float mapX(double xd, float w, float x0)
{
    const double sum = xd + twoPi;
    const double fraction = sum / fourPi;
    const double scaled = fraction * static_cast<double>(w);
    return static_cast<float>(scaled + static_cast<double>(x0));
}

// Y for the value t: divide by 7, multiply by the height, add to the middle, in float.
float mapY(float t, float midY, float h)
{
    const float quotient = t / valuesPerHeight;
    const float product = h * quotient;
    return midY + product;
}

} // namespace

void GraphingView::setFormulaConstant(float formulaConstant)
{
    m_formulaConstant = formulaConstant;
    updateGraph();
}

platform::Path GraphingView::curvePath(float c, const platform::Rect& bounds)
{
    // Each step below is one float or double operation, in this order; the rounding of each is
    // part of the picture.
    const float x0 = bounds.minX() + margin;
    const float w = bounds.width() - margins;
    const float midY = bounds.midY();
    const float h = bounds.height();

    platform::Path path;
    path.moveToPoint(x0, midY);
    float xf = trace::firstSample;
    for (int i = 0; i < sampleCount; ++i) {
        path.addLineToPoint(mapX(static_cast<double>(xf), w, x0), mapY(trace::curveValue(c, xf), midY, h));
        xf = trace::nextSampleX(xf);
    }
    return path;
}

platform::Point GraphingView::curvePoint(float x, float f, const platform::Rect& bounds)
{
    const float x0 = bounds.minX() + margin;
    const float w = bounds.width() - margins;
    return {mapX(static_cast<double>(x), w, x0), mapY(f, bounds.midY(), bounds.height())};
}

void GraphingView::updateGraph()
{
    platform::Path path = curvePath(m_formulaConstant, bounds());
    if (!m_shapeLayer)
        return; // not styled yet: nothing to show the curve on
    m_shapeLayer->setPath(std::move(path));
    m_shapeLayer->setNeedsDisplay();
    updateMark();
}

// ---- trace mode and the pointer ----

void GraphingView::setTracing(bool tracing)
{
    m_tracing = tracing;
    m_tracePosition = 0;
    updateMark();
}

bool GraphingView::keyPressed(const platform::KeyEvent& key)
{
    using Key = platform::KeyEvent::Key;
    if (key.otherModifiers)
        return false;
    if (key.key == Key::Character && (key.text == "t" || key.text == "T")) {
        setTracing(!m_tracing);
        announce(m_tracing ? traceModeAnnouncement : traceModeOffAnnouncement);
        return true;
    }
    if (key.key == Key::Character && (key.text == "h" || key.text == "H")) {
        if (m_playingCurve)
            stopCurve();
        else
            playCurve();
        return true;
    }
    // The sound first: an Escape while it plays stops it and does nothing else.
    if (key.key == Key::Escape && m_playingCurve) {
        stopCurve();
        return true;
    }
    if (!m_tracing)
        return false;
    switch (key.key) {
    case Key::Escape:
        setTracing(false);
        announce(traceModeOffAnnouncement);
        return true;
    case Key::Left:
        m_tracePosition
            = key.shift ? trace::previousTenth(m_tracePosition) : trace::previousSample(m_tracePosition);
        break;
    case Key::Right:
        m_tracePosition = key.shift ? trace::nextTenth(m_tracePosition) : trace::nextSample(m_tracePosition);
        break;
    case Key::Home:
        m_tracePosition = 0;
        break;
    case Key::End:
        m_tracePosition = trace::lastPosition;
        break;
    case Key::Up:
    case Key::Down:
        return true; // the point stays on the curve; the elements wait until tracing ends
    default:
        return false;
    }
    updateMark();
    // Said and sounded at the ends too, so that a press that cannot move still tells where the
    // point is.
    const trace::Point point = trace::pointAt(m_formulaConstant, m_tracePosition);
    announce(trace::spokenText(point));
    playStep(point);
    return true;
}

bool GraphingView::takesKeyBeforeShortcuts(const platform::KeyEvent& key) const
{
    return (m_tracing || m_playingCurve) && key.key == platform::KeyEvent::Key::Escape && !key.otherModifiers;
}

void GraphingView::keyboardFocusLost()
{
    if (m_tracing)
        setTracing(false);
}

// ---- the curve as sound ----

void GraphingView::playCurve()
{
    // The new player replaces, and so silences, the last one; what was scheduled for that one
    // goes with it.
    m_curvePlayer = playerFor(audiograph::curveSound(m_formulaConstant));
    m_playingCurve = false;
    if (!m_curvePlayer)
        return;
    m_curvePlayer->play();
    m_playingCurve = true;
    if (!checkCurvePlayer())
        return;
    // The end and the checks run on the loop of the screen the graph is on; a graph on none plays
    // its sound out unwatched.
    if (platform::RunLoop* runLoop = this->runLoop())
        runLoop->performAfterDelay(
            m_curvePlayer->duration(), *m_curvePlayer, [this] { m_playingCurve = false; });
    checkCurvePlayerLater();
}

void GraphingView::stopCurve()
{
    if (m_curvePlayer)
        m_curvePlayer->stop();
    m_playingCurve = false;
}

bool GraphingView::checkCurvePlayer()
{
    if (!m_curvePlayer->isUnavailable())
        return true;
    stopCurve();
    announce(soundUnavailableAnnouncement);
    return false;
}

void GraphingView::checkCurvePlayerLater()
{
    platform::RunLoop* runLoop = this->runLoop();
    if (!runLoop)
        return;
    // Bound to the player: a later H, which replaces it, ends the checks.
    runLoop->performAfterDelay(soundCheckInterval, *m_curvePlayer, [this] {
        if (m_playingCurve && checkCurvePlayer())
            checkCurvePlayerLater();
    });
}

void GraphingView::playStep(const trace::Point& point)
{
    std::unique_ptr<platform::AudioPlayer> player = playerFor(audiograph::stepSound(point));
    if (!player)
        return;
    // With no sound server the tone is silent, and nothing more is said: each step is read out
    // anyway.
    player->play();
    const platform::AudioPlayer* playing = player.get();
    if (m_stepPlayers.size() >= stepPlayersKept)
        m_stepPlayers.erase(m_stepPlayers.begin());
    m_stepPlayers.push_back(std::move(player));
    // Bound to the player: one already let go for a newer one is not looked for. A graph on no
    // screen keeps its last few players until newer ones replace them.
    if (platform::RunLoop* runLoop = this->runLoop())
        runLoop->performAfterDelay(playing->duration() + stepPlayerKept, *playing,
            [this, playing] { platform::takeHeld(m_stepPlayers, *playing); });
}

void GraphingView::pointerMoved(std::optional<platform::Point> at)
{
    std::optional<double> x;
    if (at) {
        // The pointer's X mapped back to the curve's x: the inverse of the samples' mapping.
        const platform::Rect b = bounds();
        const double x0 = static_cast<double>(b.minX() + margin);
        const double w = static_cast<double>(b.width() - margins);
        if (w > 0.0)
            x = (static_cast<double>(at->x) - x0) / w * fourPi - twoPi;
    }
    if (x == m_pointerX)
        return;
    m_pointerX = x;
    updateMark();
}

void GraphingView::updateMark()
{
    std::optional<trace::Point> point;
    if (m_tracing)
        point = trace::pointAt(m_formulaConstant, m_tracePosition);
    else if (m_pointerX)
        point = trace::pointAtX(m_formulaConstant, *m_pointerX);
    if (!point) {
        setOverlayMark(std::nullopt);
        return;
    }
    platform::OverlayMark mark;
    mark.label = trace::labelText(*point);
    if (point->f)
        mark.dot = curvePoint(point->x, *point->f, bounds());
    setOverlayMark(std::move(mark));
}

void GraphingView::awakeFromNib()
{
    platform::Layer& l = layer();
    // The interface file's colour goes to the layer; the view itself becomes clear.
    const platform::Color fileColor = backgroundColor();
    setBackgroundColor(platform::Color::clearColor());
    l.setBackgroundColor(fileColor);
    l.setBorderColor(platform::Color::blackColor());
    l.setBorderWidth(3.0f);
    l.setCornerRadius(4.0f);

    auto shape = platform::ShapeLayer::layer();
    m_shapeLayer = shape.get();
    m_shapeLayer->setFillColor(platform::Color::clearColor());
    m_shapeLayer->setStrokeColor(platform::Color::grayColor());
    m_shapeLayer->setLineCap(platform::LineCap::Round);
    m_shapeLayer->setLineWidth(4.0f);
    l.addSublayer(std::move(shape));
    setTracksPointer(true);
    setNeedsDisplay();
}

void GraphingView::drawRect(const platform::Rect&) { platform::Color::whiteColor().set(); }

// ---- accessibility ----

namespace {

struct ElementKind {
    const char* label;
    platform::AccessibilityTraits traits;
};

constexpr ElementKind elementKinds[] = {
    {"Graph", platform::AccessibilityTraitImage},
    {"f of negative pi over 2", platform::AccessibilityTraitButton},
    {"f of 0", platform::AccessibilityTraitButton},
    {"f of pi over 2", platform::AccessibilityTraitButton},
};

constexpr float pointOffsets[] = {15.0f, 105.0f, 190.0f};
constexpr float stripHeight = 40.0f;
constexpr float pointWidth = 60.0f;

// Where element `index` lies for a view whose frame is `f`: the graph area above the strip along
// the bottom edge, the three points side by side in the strip.
platform::Rect elementFrame(size_t index, const platform::Rect& f)
{
    if (index == 0)
        return {f.minX(), f.minY(), f.width(), f.height() - stripHeight};
    const float maxY = f.maxY();
    return {f.minX() + pointOffsets[index - 1], maxY - stripHeight, pointWidth, stripHeight};
}

} // namespace

const std::vector<std::unique_ptr<platform::AccessibilityElement>>& GraphingView::_accessibilityChildren()
{
    if (m_accessibilityChildren)
        return *m_accessibilityChildren;
    auto& children = m_accessibilityChildren.emplace();
    for (const auto& kind : elementKinds) {
        auto element = std::make_unique<platform::AccessibilityElement>(this);
        element->setAccessibilityLabel(kind.label);
        element->setAccessibilityTraits(kind.traits);
        children.push_back(std::move(element));
    }
    const platform::Rect f = accessibilityFrame();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->setAccessibilityFrame(elementFrame(i, f));
    return children;
}

std::vector<platform::Rect> GraphingView::focusableParts() const
{
    // The same places at the view's bounds as they are now; a screen reader's first query makes
    // the elements themselves, and the keyboard must not make them before that.
    std::vector<platform::Rect> parts;
    for (size_t i = 0; i < std::size(elementKinds); ++i)
        parts.push_back(elementFrame(i, bounds()));
    return parts;
}

bool GraphingView::isAccessibilityElement() const { return false; }

long GraphingView::accessibilityElementCount() { return static_cast<long>(_accessibilityChildren().size()); }

platform::Object* GraphingView::accessibilityElementAtIndex(long index)
{
    const auto& children = _accessibilityChildren();
    if (index < 0 || index >= static_cast<long>(children.size()))
        return nullptr;
    return children[static_cast<size_t>(index)].get();
}

long GraphingView::indexOfAccessibilityElement(platform::Object* element)
{
    const auto& children = _accessibilityChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == element)
            return static_cast<long>(i);
    return platform::NotFound;
}
