#include <iostream>

#include "tools/sim/simulator.h"

int main(int argc, char** argv) { return RunSimulator(argc, argv, std::cout, std::cerr); }
