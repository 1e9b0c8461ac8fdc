/*
 * Holds the shared generator, built with seed 1 on first use.
 */
#include "core/Random.h"

TRandom& GameRandom() {
  static TRandom random(1);
  return random;
}
