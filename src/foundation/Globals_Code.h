#pragma once
// The program's start routine.
namespace Globals_Code {
int Main(int argc, char** argv);
}
