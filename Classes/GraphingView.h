#pragma once

#include "Trace.h"
#include "platform/AudioPlayer.h"
#include "platform/Control.h"
#include "platform/Layer.h"

#include <memory>
#include <optional>
#include <vector>

// The framed panel that draws the curve of (C / x) tan(x) for the formula constant C, and that
// a screen reader sees as four elements: the graph area and three points along its bottom.
//
// T starts trace mode, in which the keys walk a point along the curve and each step is read out
// with a short tone at the point's pitch; T or Escape ends it. While tracing, or while the pointer
// is over the graph, a dot marks the point on the curve and a label gives its x and f(x).
//
// H plays the curve as sound (AudioGraph.h), for the C of the moment; H again or Escape stops it.
class GraphingView : public platform::Control {
public:
    static constexpr int sampleCount = trace::sampleCount;

    float formulaConstant() const { return m_formulaConstant; }
    // Stores C and rebuilds the whole curve, every time.
    void setFormulaConstant(float formulaConstant);
    void updateGraph();

    // The curve for C in `bounds`: a move to the left margin on the middle line, then a line to
    // each of the 36 samples.
    static platform::Path curvePath(float formulaConstant, const platform::Rect& bounds);

    void awakeFromNib() override;
    void drawRect(const platform::Rect& rect) override;

    platform::ShapeLayer* shapeLayer() const { return m_shapeLayer; }

    // Where the point (x, f) of the curve lies in `bounds`, mapped as the curve's samples are.
    static platform::Point curvePoint(float x, float f, const platform::Rect& bounds);

    // Trace mode.
    static constexpr const char* traceModeAnnouncement
        = "Trace mode. Left and right move along the curve. Escape leaves.";
    static constexpr const char* traceModeOffAnnouncement = "Trace mode off.";
    bool isTracing() const { return m_tracing; }
    int tracePosition() const { return m_tracePosition; }
    bool keyPressed(const platform::KeyEvent& key) override;
    bool takesKeyBeforeShortcuts(const platform::KeyEvent& key) const override;
    void keyboardFocusLost() override;
    void pointerMoved(std::optional<platform::Point> at) override;

    // The curve as sound.
    static constexpr const char* soundUnavailableAnnouncement = "Sound is not available.";
    // How often, while the curve plays, the view looks whether the sound reached a server.
    static constexpr double soundCheckInterval = 0.25;
    bool isPlayingCurve() const { return m_playingCurve; }
    // The player of the last H, kept after it ends or stops until the next H; nullptr before.
    const platform::AudioPlayer* curvePlayer() const { return m_curvePlayer.get(); }
    // The player of the last trace step's tone while it is kept (a moment past its end).
    const platform::AudioPlayer* stepPlayer() const
    {
        return m_stepPlayers.empty() ? nullptr : m_stepPlayers.back().get();
    }

    // Where the four elements lie in the bounds, for the keyboard, without making them.
    std::vector<platform::Rect> focusableParts() const override;

    // Accessibility container.
    bool isAccessibilityElement() const override;
    long accessibilityElementCount() override;
    platform::Object* accessibilityElementAtIndex(long index) override;
    long indexOfAccessibilityElement(platform::Object* element) override;
    const std::vector<std::unique_ptr<platform::AccessibilityElement>>& _accessibilityChildren();

private:
    void setTracing(bool tracing);
    void playCurve();
    void stopCurve();
    // Whether the curve's player may still be heard; if it has found no sound server, stops it
    // and says so.
    bool checkCurvePlayer();
    void checkCurvePlayerLater();
    void playStep(const trace::Point& point);
    // The dot and label for the traced point, or else the pointer's, or none.
    void updateMark();

    platform::ShapeLayer* m_shapeLayer = nullptr; // held by the view's layer
    float m_formulaConstant = 0.0f;
    bool m_tracing = false;
    int m_tracePosition = 0;
    std::optional<double> m_pointerX; // in the curve's x
    std::unique_ptr<platform::AudioPlayer> m_curvePlayer;
    bool m_playingCurve = false;
    std::vector<std::unique_ptr<platform::AudioPlayer>> m_stepPlayers; // oldest first
    std::optional<std::vector<std::unique_ptr<platform::AccessibilityElement>>> m_accessibilityChildren;
};
