#pragma once

// What the tests read of the platform's objects that the program itself never asks: each class
// names Probe its friend, so that its public interface carries only what the program uses.

#include "platform/Application.h"
#include "platform/AudioPlayer.h"
#include "platform/Control.h"
#include "platform/Layer.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"
#include "platform/core/Animator.h"

#include <string>

namespace platform {

class Probe {
public:
    // Whether launch() went all the way.
    static bool isLaunched(const Application& app) { return app.m_launched; }
    // The window last made key and visible, or nullptr.
    static Window* keyWindow(const Application& app) { return app.m_keyWindow; }

    static bool isPlaying(const AudioPlayer& player) { return player.m_playing; }
    static long numberOfLoops(const AudioPlayer& player) { return player.m_numberOfLoops; }
    static float volume(const AudioPlayer& player) { return player.m_volume; }
    static const URL& url(const AudioPlayer& player) { return player.m_url; }
    // The sound as it is played.
    static const WaveSound& sound(const AudioPlayer& player) { return *player.m_sound; }
    // Whether the sound is being heard right now.
    static bool isAudible(const AudioPlayer& player) { return player.isAudible(); }
    // What plays the sound: the backend's, or a test's own.
    static AudioOutput& output(const AudioPlayer& player) { return *player.m_output; }

    // Whether the user has changed the text since editing last ended, with the field focused.
    static bool isEditing(const TextField& field) { return field.isEditing(); }

    static TableViewCellStyle style(const TableViewCell& cell) { return cell.m_style; }
    static const std::string& reuseIdentifier(const TableViewCell& cell) { return cell.m_reuseIdentifier; }

    static bool isViewLoaded(const ViewController& controller) { return controller.m_view != nullptr; }
    // The controller shown over this one's screen, or nullptr.
    static ViewController* modalViewController(const ViewController& controller)
    {
        return controller.m_presented.get();
    }
    // The controller that shows this one, or nullptr.
    static ViewController* parentViewController(const ViewController& controller)
    {
        return controller.m_presenter;
    }

    static const Path& path(const ShapeLayer& layer) { return layer.m_path; }

    static bool isAnimating(const Animator& animator, const View& view) { return animator.isAnimating(view); }
    static size_t runningCount(const Animator& animator) { return animator.m_running.size(); }
};

} // namespace platform
