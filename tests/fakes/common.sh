# Shared by the fake predictors: writes this process's id where the test
# asks (FAKE_PID_FILE), so that it can check the process group is gone.
if [ -n "${FAKE_PID_FILE:-}" ]; then echo $$ >"$FAKE_PID_FILE"; fi
