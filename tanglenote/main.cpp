#include "encoder.hpp"

int main(int argc, char** argv) {
  Encoder encoder;
  run_program(encoder, argc, argv);
}
