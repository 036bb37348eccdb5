#include "ui/preview/PreviewMachine.h"

#include "platform/audio/sim/SimAudioScenario.h"

namespace tolvane {

std::unique_ptr<SimAudioSystem> PreviewMachine::make() {
    SimAudioScenario scenario;
    SimAudioScenario::Device deck;
    deck.description.uid = "preview-deck";
    deck.description.name = "Preview deck";
    deck.description.inputStreams = {{2, AudioTerminalType::line}};
    deck.defaultInput = true;
    // About -10 dB with a 50 ms burst to full scale every 5 s, and a steady -12 dB.
    deck.signals = {SimSignal{SimSignal::Kind::clipping, 220, 0.3f, 5.0, 0.05, 1.0f},
                    SimSignal{SimSignal::Kind::tone, 330, 0.25f}};
    scenario.devices.push_back(deck);
    auto system = std::make_unique<SimAudioSystem>();
    system->play(scenario);
    return system;
}

} // namespace tolvane
