// Prints the three sound names that the main window reads when it is created, one a line. Needs
// no display: reading the window's description opens no window.

#include <cstdio>

#include "src/Unit1.h"

int main() {
    TForm1 Form(nullptr);
    Form.FormCreate(nullptr);
    std::printf("%s\n%s\n%s\n", Form.LeftSound.c_str(), Form.RightSound.c_str(),
                Form.MiddleSound.c_str());
}
