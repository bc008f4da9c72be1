/*
 * Declares the form: its event handlers, the sound paths they share and the global pointer to it.
 */
#pragma once

#include <string>

#include "platform/forms/Form.h"

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    /* FormCreate fills these three; until then they are empty, and FormMouseDown picks one by
       button. */
    std::string LeftSound;
    std::string RightSound;
    std::string MiddleSound;

    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormCreate(TObject* Sender);

private:
    static const THandlerTable<TForm1> Handlers;
};

extern TForm1* Form1;
