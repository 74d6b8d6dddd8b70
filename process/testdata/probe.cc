// A child for the process library's tests: it reports what it was started
// with, or behaves as a test needs.
//   probe report PATH    writes its descriptors, ignored and blocked signals,
//                        process group and arguments to PATH
//   probe echo           answers each line with itself, flushed
//   probe quiet          reads its input to the end and answers nothing
//   probe count          reads its input slowly to the end, then writes
//                        "BYTES SUM" (the sum of the bytes' values)
//   probe exit N         ends with exit status N
//   probe raise N        ends by signal N
//   probe burn           uses some CPU time, then ends with status 0
//   probe chatter N      before answering each line, writes N lines on
//                        standard error
//   probe grandchild     starts `probe quiet` in its own group, writes that
//                        child's id, then waits for it (forever)
//   probe policy         installs the signal policy, starts `probe quiet` in
//                        a group of its own, writes its id, then waits
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "process/reap.h"
#include "process/signal_policy.h"
#include "process/spawn.h"
#include "stream/write_all.h"

namespace {

bool say(const std::string& text) {
  return stream::writeAll(STDOUT_FILENO, text.data(), text.size()) == 0;
}

std::string reportText(int argc, char** argv) {
  std::string text;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return "no /proc/self/fd\n";
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.' || atoi(entry->d_name) == dirfd(folder)) continue;
    char target[PATH_MAX] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    text += "fd " + std::string(entry->d_name) + " " +
            (length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?") + "\n";
  }
  closedir(folder);
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    struct sigaction action {};
    if (sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      text += "ignored " + std::to_string(signalNumber) + "\n";
    }
    if (sigismember(&blocked, signalNumber) == 1) {
      text += "blocked " + std::to_string(signalNumber) + "\n";
    }
  }
  text += "group " + std::string(getpgrp() == getpid() ? "own" : "parent's") + "\n";
  for (int i = 3; i < argc; ++i) text += "arg " + std::string(argv[i]) + "\n";
  return text;
}

int report(int argc, char** argv) {
  const std::string text = reportText(argc, argv);  // before the report file is open
  FILE* file = fopen(argv[2], "we");
  if (file == nullptr) return 3;
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written ? 0 : 3;
}

int echo(int chatter) {
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  while ((length = getline(&line, &capacity, stdin)) > 0) {
    for (int i = 0; i < chatter; ++i) {
      const std::string noise = "chatter " + std::to_string(i) + "\n";
      if (stream::writeAll(STDERR_FILENO, noise.data(), noise.size()) != 0) return 4;
    }
    if (!say(std::string(line, static_cast<std::size_t>(length)))) return 4;
  }
  free(line);
  return 0;
}

int quiet() {
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count == 0) return 0;
    if (count < 0 && errno != EINTR) return 5;
  }
}

int count() {
  unsigned char buffer[4096];
  unsigned long bytes = 0;
  unsigned long sum = 0;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 5;
    for (ssize_t i = 0; i < got; ++i) sum += buffer[i];
    bytes += static_cast<unsigned long>(got);
    usleep(500);  // a slow reader: the writer meets a full pipe
  }
  return say(std::to_string(bytes) + " " + std::to_string(sum) + "\n") ? 0 : 4;
}

int burn() {
  volatile unsigned long sum = 0;
  for (unsigned long i = 0; i < 50000000UL; ++i) sum = sum + i;
  return sum == 0 ? 1 : 0;
}

// Starts `probe quiet`, its input a pipe never written, so it waits forever.
int startQuiet(const char* self, bool ownGroup) {
  process::Command command;
  command.argv = {self, "quiet"};
  command.ownGroup = ownGroup;
  command.in = process::Stdio::pipe();
  process::Spawned child = process::spawn(command);
  if (child.error != 0) return 6;
  if (!say(std::to_string(child.pid) + "\n")) return 6;
  (void)child.in.release();  // held open until this process ends
  (void)process::reap(child.pid);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "report" && argc > 2) return report(argc, argv);
  if (mode == "echo") return echo(0);
  if (mode == "chatter" && argc > 2) return echo(atoi(argv[2]));
  if (mode == "quiet") return quiet();
  if (mode == "count") return count();
  if (mode == "exit" && argc > 2) return atoi(argv[2]);
  if (mode == "raise" && argc > 2) return raise(atoi(argv[2])) == 0 ? 0 : 7;
  if (mode == "burn") return burn();
  if (mode == "grandchild") return startQuiet(argv[0], false);
  if (mode == "policy") {
    process::SignalPolicy policy;
    if (policy.install() != 0) return 8;
    return startQuiet(argv[0], true);
  }
  return 2;
}
