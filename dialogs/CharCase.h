#pragma once

class QLineEdit;

namespace norva {

enum class TEditCharCase
{
    ecNormal,
    ecUpperCase,
    ecLowerCase,
};

// Forces what is typed or pasted into the edit to upper or lower case.
void DefineCharCase(QLineEdit* edit, TEditCharCase caixa);

} // namespace norva
