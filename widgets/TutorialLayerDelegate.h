#pragma once
// TutorialLayerDelegate: what the tutorial overlay tells the screen beneath it. The screen does
// the move a step taught on its own board and shows the next step itself; every operation may
// be left out.

class TutorialLayer;

class TutorialLayerDelegate {
public:
    virtual ~TutorialLayerDelegate() = default;

    // A step is on show (from setTutorialStep), or the one after a finished step is due.
    virtual void tutorialLayerDidStartStep(TutorialLayer* /*tutorial*/, int /*step*/) {}
    // The player did what `step` asked for.
    virtual void tutorialLayerDidFinishStep(TutorialLayer* /*tutorial*/, int /*step*/) {}
    // The last page of the tutorial or of a mode's introduction was dismissed.
    virtual void tutorialLayerDidFinishAll(TutorialLayer* /*tutorial*/) {}
};
