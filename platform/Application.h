#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Form.h"

class TStaleInputFilter;
class TEventQueue;

// The window system failed us: no display, no window.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends the process for a failure nothing can recover from: one line on stderr, exit status 1.
[[noreturn]] void FatalError(std::string_view Reason);

class TApplication : public TComponent {
public:
    // The newest application becomes the one that Application points to, until it is destroyed.
    TApplication();
    ~TApplication() override;

    // Connects to the window system; fatal if there is no display.
    void Initialize();
    // The same, after answering the program's command line (see CommandLine.h): --help and
    // --version, or a usage error, end the process before anything opens.
    void Initialize(int ArgumentCount, char* Arguments[]);

    // Creates a form owned by the application and stores it in Reference before its OnCreate
    // runs. The first form created is the main form.
    template <class Form> void CreateForm(Form*& Reference) {
        std::unique_ptr<Form> Instance;
        try {
            Instance = std::make_unique<Form>(this);
        } catch (const std::exception& Error) {
            FatalError(Error.what());
        }
        Reference = Instance.get();
        AddForm(std::move(Instance));
    }

    // Shows the main form and handles events until the application is told to terminate.
    void Run();
    // Handles the events queued now, in batches, and shows what they drew; returns at once when
    // none are queued.
    void ProcessMessages();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }

    TCustomForm* MainForm() const { return FMainForm; }
    // The running executable's full path.
    const std::string& ExeName() const;
    // The name shown for the application: the executable's name.
    std::string Title() const;

    // A modal message box over the main form; returns once the user closed it. Nothing the user
    // did to the main form meanwhile is acted on.
    int MessageBox(const char* Text, const char* Caption, int Flags);

    // Runs Action; an exception escaping it is shown by HandleException and goes no further.
    template <class Action> void Guard(TObject* Sender, Action&& Run) {
        try {
            Run();
        } catch (...) {
            HandleException(Sender);
        }
    }
    // The default error handler: shows the message of the exception being handled in an error
    // box. Call it only from a catch block.
    void HandleException(TObject* Sender);

private:
    void AddForm(std::unique_ptr<TCustomForm> Form);
    // Handles up to one batch of queued events and shows what they drew; false if none were
    // queued.
    bool HandleEventBatch();

    TApplication* FPrevious;
    TCustomForm* FMainForm = nullptr;
    bool FInitialized = false;
    bool FTerminated = false;
    mutable std::string FExeName;
    std::unique_ptr<TStaleInputFilter> FStaleInput;
    std::unique_ptr<TEventQueue> FEvents;
};

extern TApplication* Application;
