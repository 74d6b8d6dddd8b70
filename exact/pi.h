// pi, the one constant of the project's trigonometry.
#ifndef EXACT_PI_H_
#define EXACT_PI_H_

namespace exact {

// The double nearest to pi.
constexpr double kPi = 3.141592653589793;

}  // namespace exact

#endif  // EXACT_PI_H_
