// Input and output history shared by every second-order section.
#pragma once

// Three input and three output cells, oldest first: index 0 is n-2, 1 is n-1, 2 is n.
struct DSP_SectionHistory
{
    double x[3] = {0.0, 0.0, 0.0};
    double y[3] = {0.0, 0.0, 0.0};

    void Reset()
    {
        x[0] = x[1] = x[2] = 0.0;
        y[0] = y[1] = y[2] = 0.0;
    }

    // Shifts both histories and stores the (already scaled) input as x[n]; the caller computes y[n].
    void Shift(double input)
    {
        x[0] = x[1];
        x[1] = x[2];
        x[2] = input;
        y[0] = y[1];
        y[1] = y[2];
    }

    double Store(double output)
    {
        y[2] = output;
        return output;
    }
};
