#include "encoder.hpp"
#include "start.hpp"

int main(int argc, char** argv) {
  Encoder encoder;
  start_program(encoder, argc, argv);
}
