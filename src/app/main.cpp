// Hands over to the start routine at once.
#include "startup/Globals_Code.h"

int main(int argc, char** argv)
{
    return Globals_Code::Main(argc, argv);
}
