#pragma once

#include "platform/Control.h"
#include "platform/TableView.h"

#include <string>

// One row of the values table: the sample point x of row r and the value C x sin(x).
class TabularDataCell : public platform::TableViewCell {
public:
    // What a row shows and says.
    struct Texts {
        float x;
        float value;
        std::string point; // "f(x) = "
        std::string shown; // the value to five decimals
        std::string sentence; // what a screen reader says for the row
    };
    static Texts textsForRow(int row, float formulaConstant);

    TabularDataCell(platform::TableViewCellStyle style, const char* reuseIdentifier);

    float formulaConstant() const { return m_formulaConstant; }
    void setFormulaConstant(float formulaConstant) { m_formulaConstant = formulaConstant; }
    int row() const { return m_row; }
    // Stores the row, then fills both labels and the row's sentence from it and the constant.
    void setRow(int row);

    platform::Label* label1 = nullptr; // held by the cell's views
    platform::Label* label2 = nullptr;

private:
    int m_row = 0;
    float m_formulaConstant = 0.0f;
};
