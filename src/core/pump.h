// What a run asks of whoever hosts it: a window with its message queue, or a
// console.
#pragma once

class TPump {
public:
    virtual ~TPump() = default;

    // Between the steps of a run and, a frame at a time, during every wait:
    // lets the host handle what is waiting for it (a window's messages).
    virtual void Pump() = 0;
    // The host is going away (its window was closed, the user pressed
    // Ctrl+C): a run ends after its current step.
    virtual bool Ending() const = 0;
    // The run has ended: everything it changed is shown now.
    virtual void Flush() = 0;
};

// Runs a run that goes in steps (Finished, Step) until it has finished, the
// pump running between its steps: false when the host went away first.
template <typename TSteps>
bool RunToEnd(TSteps& run, TPump& pump)
{
    while (!run.Finished()) {
        pump.Pump();
        if (pump.Ending())
            return false;
        run.Step();
    }
    return true;
}
