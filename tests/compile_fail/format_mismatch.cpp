// Must not compile: a text given where the format asks for a number.
#include "CString.h"

int main()
{
    CString text;
    text.Format("Row %d", "seven");
}
