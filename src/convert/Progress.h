#pragma once

namespace vellora {

// Progress of a long conversion. The window shows it in its status bar, the command
// line on the terminal; tests record the calls.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void ProgressStart(int Steps) = 0;
    // Returns true when the caller should stop its loop.
    virtual bool ProgressStep(int Delta) = 0;
    virtual void ProgressEnd() = 0;
};

// For callers that show no progress.
class NullProgress final : public IProgress {
public:
    void ProgressStart(int) override {}
    bool ProgressStep(int) override { return false; }
    void ProgressEnd() override {}
};

} // namespace vellora
