#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/PlatformError.h"
#include "platform/forms/Form.h"
#include "platform/input/ModalInput.h"
#include "platform/windowing/WindowMap.h"
#include "platform/windowing/WindowSystem.h"

class TApplication : public TComponent {
public:
    // The newest application becomes the one that Application points to, until it is destroyed.
    // The first one prepares the process (see ProcessStart.h).
    TApplication();
    ~TApplication() override;

    // Connects to the desktop's window system; fatal if there is none. This overload and the
    // next are in the library only the program links (platform/backends/DesktopStart.cpp), as
    // they open the backends.
    void Initialize();
    // The same as Initialize(), after answering the program's command line (see CommandLine.h):
    // --help and --version, or a usage error, end the process before anything opens.
    void Initialize(int ArgumentCount, char* Arguments[]);
    // Runs on the window system given (a test's, say) instead.
    void Initialize(std::unique_ptr<TWindowSystem> WindowSystem);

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
    // Where forms make their windows; throws EPlatformError before Initialize.
    TWindowSystem& WindowSystem() const;
    // The forms' windows, by id.
    TWindowMap<TWindowId, TCustomForm>& Windows() { return FWindows; }
    // The running executable's full path.
    const std::string& ExeName() const;
    // The name the desktop shows for the application, on its main window and as the caption of its
    // error boxes: the program's own name, whatever its executable is called.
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
    static constexpr std::size_t BatchSize = 256;
    // Handles up to one batch of queued events and shows what they drew; returns how many it
    // took. A batch that is not full took all that was queued.
    std::size_t HandleEventBatch();
    void Dispatch(const TWindowEvent& Event);

    TApplication* FPrevious;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    mutable std::string FExeName;
    std::unique_ptr<TWindowSystem> FWindowSystem;
    TWindowMap<TWindowId, TCustomForm> FWindows;
    TModalInputFilter FModalInput;
    // Events a message box took for others and held back, or took after it closed.
    std::deque<TWindowEvent> FHeld;
    // The buffer of the last batch, kept for the next: made afresh, all its events would be
    // initialised each time.
    std::vector<TWindowEvent> FSpareBatch;
};

extern TApplication* Application;
