// What the rule tells every center, whatever it is: its forecast is of the
// next difference less the season's step, in numbers, given the unit of the
// differences (their running scale); it learns that difference, in numbers
// and in that unit, and whether it is a jump for the center. Each center
// beside this file takes it by the same three calls: plainForecast, learn
// and isSound (its state against the state the options make).
#ifndef ADAPTBAND_CENTERS_CENTER_NUMBER_H_
#define ADAPTBAND_CENTERS_CENTER_NUMBER_H_

namespace adaptband {

struct CenterNumber {
  double plain;          // the difference from the number before, less the season's step
  double plainInScales;  // and less what the long seasons moved by, in units of the differences
  bool jumped;           // whether it is a jump for the center (isJump)
};

}  // namespace adaptband

#endif  // ADAPTBAND_CENTERS_CENTER_NUMBER_H_
