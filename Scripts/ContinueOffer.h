#pragma once
// The title's way back into a kept run: "Continue — Room N" above PLAY, and
// the question PLAY asks while a run is kept ("Start a new run? The run in
// Room N ends and its coins are kept.", "New run" / "Continue").
//
// Nothing shows until Offer(): with no kept run the title is as designed.
// While offered, the title's focus starts on Continue, PLAY moves below it
// and asks first; "New run" raises NewRunChosen (whoever keeps the run banks
// its coins) and then starts a run; either Continue raises ContinueChosen.
// The keeper of the run does the rest, between two frames.
//
// Attach() builds the button into the title's panel and the question as a
// screen of its own over it (this behaviour's object, drawn after the title).

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

class Button;
class MainMenu;
class SceneObject;
class Text;

class ContinueOffer : public Behaviour {
public:
    // Builds the button and the question for `menu`'s title panel.
    void Attach(MainMenu& menu);

    // Shows "Continue — Room N" (room 1 and up) and makes PLAY ask first.
    void Offer(int room);
    // The title as designed again.
    void Withdraw();
    bool Offered() const { return room > 0; }
    int Room() const { return room; }

    // PLAY was pressed while a run is kept: ask.
    void Ask();
    SceneObject* Question() const { return question.Get(); }
    Button* ContinueButton() const { return continueButton.Get(); }

    Event ContinueChosen;
    Event NewRunChosen;

private:
    void CloseQuestion();

    Ref<MainMenu> menu;
    Ref<Button> continueButton;
    Ref<SceneObject> question;
    Ref<Text> questionText;
    int room = 0;
};
