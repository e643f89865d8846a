#include "platform/hosts/desktop/DesktopComposition.h"

#include "platform/hosts/desktop/DemoScene.h"

DesktopGame ComposeDesktopGame(Scene& scene, const SoundClips& clips) {
    // The game's composition is not linked yet; the demo scene stands in.
    (void)clips;
    return BuildDemoScene(scene);
}
