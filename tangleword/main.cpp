#include "cryptogram.hpp"

int main(int argc, char** argv) {
  Cryptogram cryptogram;
  run_program(cryptogram, argc, argv);
}
