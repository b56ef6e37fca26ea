#pragma once

// Worked rows of the values table for C = 1: what the row computes (TabularDataCellTest) and
// what the cell then shows and says (TabularDataCellLabelsTest).

struct RowCase {
    int row;
    float x;
    float value;
    const char* point;
    const char* shown;
    const char* sentence;
};

// C = 1. The floats are written with the digits that identify them.
inline const RowCase constantOne[] = {
    {0, -6.2831855f, 1.0985871e-06f, "f(-6.28) = ", "0.00000", "f of -6.28 equals 0.00"},
    {1, -6.1575217f, -0.77174133f, "f(-6.16) = ", "-0.77174", "f of -6.16 equals -0.77"},
    {10, -5.0265484f, -4.7805314f, "f(-5.03) = ", "-4.78053", "f of -5.03 equals -4.78"},
    {25, -3.1415927f, -2.7464677e-07f, "f(-3.14) = ", "-0.00000", "f of -3.14 equals -0.00"},
    {49, -0.12566371f, 0.01574984f, "f(-0.13) = ", "0.01575", "f of -0.13 equals 0.02"},
    {50, 0.0f, 0.0f, "f(0.00) = ", "0.00000", "f of 0.00 equals 0.00"},
    {51, 0.12566371f, 0.01574984f, "f(0.13) = ", "0.01575", "f of 0.13 equals 0.02"},
    {75, 3.1415927f, -2.7464677e-07f, "f(3.14) = ", "-0.00000", "f of 3.14 equals -0.00"},
    {99, 6.1575217f, -0.77174133f, "f(6.16) = ", "-0.77174", "f of 6.16 equals -0.77"},
};
