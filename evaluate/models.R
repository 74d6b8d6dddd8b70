# The reference models of the evaluation: R's forecast package (automatic
# ets, auto.arima with Fourier terms for periods over 12, and STL + ets),
# each run honestly one step ahead: fitted on the numbers 1..r at r = a
# tenth of the stream, refitted on the expanding window every further
# tenth, and applied between refits as a fixed filter (parameters and
# initial states held, only the state updated), so that the band for
# number t+1 uses numbers 1..t only. Every method, and the bands given
# with --bands, is scored on the same numbers: those after the first fit.
#
# Usage: Rscript models.R [--bands-only] FILE PERIODS P[,P...] [LABEL@P=BANDS ...]
#   --bands-only: score the BANDS alone, no model run (tools/model-eval
#            keeps the models' lines and scores new answers so)
#   PERIODS: 12, or 24,168, or - for none
#   BANDS:   a program's answers to FILE, one "LOWER UPPER" line a number
# Writes CSV lines: stream,method,P,score,coverage,cpu_ms_per_number,scored
# With MODEL_BANDS=DIR in the environment, also each model's bands to
# DIR/STREAM.MODEL.P, in the programs' form: line j the band for number
# j + 1, "NA NA" before the first fit (to set beside a program's bands
# number by number).
args <- commandArgs(trailingOnly = TRUE)
bandsOnly <- length(args) > 0 && args[1] == "--bands-only"
if (bandsOnly) args <- args[-1]
if (!bandsOnly) suppressMessages(library(forecast))

file <- args[1]
periods <- if (args[2] == "-") numeric(0) else as.numeric(strsplit(args[2], ",")[[1]])
levels <- as.numeric(strsplit(args[3], ",")[[1]])
bandArgs <- args[-(1:3)]
stream <- sub("\\.txt$", "", basename(file))

y <- scan(file, quiet = TRUE)
n <- length(y)
tenth <- max(1, floor(n / 10))
first <- max(tenth, 8)
every <- tenth
# MODEL_FIRST and MODEL_EVERY set the first fit and the refits' spacing
# instead (a corpus's r0 and K, to score a series as the corpus was scored).
if (Sys.getenv("MODEL_FIRST") != "") first <- as.integer(Sys.getenv("MODEL_FIRST"))
if (Sys.getenv("MODEL_EVERY") != "") every <- as.integer(Sys.getenv("MODEL_EVERY"))
refits <- seq(first, n - 1, by = every)
scored <- (first + 1):n

# The interval score of bands lower, upper for the numbers x at 1 - P.
score <- function(lower, upper, x, P) {
  a <- 1 - P
  s <- (upper - lower) + (2 / a) * pmax(0, lower - x) + (2 / a) * pmax(0, x - upper)
  c(mean(s), 100 * mean(lower <= x & x <= upper))
}

# The one-step bands of a method for every scored number, lower rounded
# down and upper up, as the programs answer: a list with lower and upper,
# one column a level. refit(r) fits on 1..r; step(fit, t) forecasts t + 1
# from 1..t with the fit held.
run <- function(refit, step) {
  lower <- matrix(NA_real_, n, length(levels))
  upper <- matrix(NA_real_, n, length(levels))
  fit <- NULL
  for (t in first:(n - 1)) {
    if (t %in% refits) fit <- refit(t)
    band <- step(fit, t)
    lower[t + 1, ] <- floor(band$lower)
    upper[t + 1, ] <- ceiling(band$upper)
  }
  list(lower = lower, upper = upper)
}

# forecast sorts the levels: each is taken by its column's name.
interval <- function(fc) {
  columns <- paste0(100 * levels, "%")
  list(lower = as.numeric(fc$lower[1, columns]), upper = as.numeric(fc$upper[1, columns]))
}

# ets: seasonal with the shortest period when it is at most 24 (ets takes
# no longer ones) and two of its cycles have been seen.
etsFrequency <- function(r) {
  p <- if (length(periods) > 0) min(periods) else 1
  if (p > 1 && p <= 24 && r >= 2 * p + 2 && p == round(p)) p else 1
}
etsModel <- list(
  refit = function(r) {
    f <- etsFrequency(r)
    ets(ts(y[1:r], frequency = f))
  },
  step = function(fit, t) {
    f <- frequency(fit$x)
    held <- ets(ts(y[1:t], frequency = f), model = fit, use.initial.values = TRUE)
    interval(forecast(held, h = 1, level = 100 * levels))
  })

# auto.arima: a seasonal ARIMA for one period of at most 12, else Fourier
# terms (min(5, P/2) harmonics a period) as regressors; they depend on the
# time only, so the whole stream's are made at once.
fourierTerms <- NULL
arimaFrequency <- 1
if (!bandsOnly && length(periods) == 1 && periods[1] <= 12 && periods[1] == round(periods[1])) {
  arimaFrequency <- periods[1]
} else if (!bandsOnly && length(periods) > 0) {
  ks <- pmin(5, floor(periods / 2))
  fourierTerms <- fourier(msts(y, seasonal.periods = periods), K = ks)
}
arimaModel <- list(
  refit = function(r) {
    x <- ts(y[1:r], frequency = if (r >= 2 * arimaFrequency + 2) arimaFrequency else 1)
    if (is.null(fourierTerms)) auto.arima(x) else auto.arima(x, xreg = fourierTerms[1:r, , drop = FALSE])
  },
  step = function(fit, t) {
    x <- ts(y[1:t], frequency = frequency(fit$x))
    if (is.null(fourierTerms)) {
      held <- Arima(x, model = fit)
      interval(forecast(held, h = 1, level = 100 * levels))
    } else {
      held <- Arima(x, model = fit, xreg = fourierTerms[1:t, , drop = FALSE])
      interval(forecast(held, h = 1, level = 100 * levels,
                        xreg = fourierTerms[t + 1, , drop = FALSE]))
    }
  })

# STL + ets: the seasons taken out by STL (mstl for several periods) at
# each refit, each carried on between refits by its last cycle; ets,
# without a season, on what is left. Without two cycles of the longest
# period seen, plain ets.
stlSeason <- NULL
stlModel <- list(
  refit = function(r) {
    usable <- periods[periods >= 2 & 2 * periods + 1 <= r]
    if (length(usable) == 0) {
      stlSeason <<- NULL
      return(ets(ts(y[1:r])))
    }
    parts <- mstl(msts(y[1:r], seasonal.periods = usable))
    columns <- grep("^Season", colnames(parts))
    season <- numeric(n)
    for (k in seq_along(columns)) {
      p <- round(usable[k])
      component <- as.numeric(parts[, columns[k]])
      lastCycle <- component[(r - p + 1):r]
      season[1:r] <- season[1:r] + component
      later <- if (r < n) (r + 1):n else integer(0)
      season[later] <- season[later] + lastCycle[((later - r - 1) %% p) + 1]
    }
    stlSeason <<- season
    ets(ts(y[1:r] - season[1:r]), model = "ZZN")
  },
  step = function(fit, t) {
    season <- if (is.null(stlSeason)) numeric(n) else stlSeason
    held <- ets(ts(y[1:t] - season[1:t]), model = fit, use.initial.values = TRUE)
    band <- interval(forecast(held, h = 1, level = 100 * levels))
    list(lower = band$lower + season[t + 1], upper = band$upper + season[t + 1])
  })

models <- if (bandsOnly) list() else list(ets = etsModel, arima = arimaModel, stl = stlModel)
for (name in names(models)) {
  started <- proc.time()
  bands <- tryCatch(run(models[[name]]$refit, models[[name]]$step),
                    error = function(e) { message(stream, " ", name, ": ", conditionMessage(e)); NULL })
  used <- proc.time() - started
  if (is.null(bands)) next
  bandsDir <- Sys.getenv("MODEL_BANDS")
  if (bandsDir != "") {
    for (i in seq_along(levels)) {
      lines <- paste(bands$lower[-1, i], bands$upper[-1, i])
      writeLines(lines, file.path(bandsDir, sprintf("%s.%s.%g", stream, name, levels[i])))
    }
  }
  ms <- 1000 * (used[["user.self"]] + used[["sys.self"]]) / (n - first)
  for (i in seq_along(levels)) {
    s <- score(bands$lower[scored, i], bands$upper[scored, i], y[scored], levels[i])
    cat(sprintf("%s,%s,%g,%.2f,%.2f,%.3f,%d\n", stream, name, levels[i], s[1], s[2], ms, length(scored)))
  }
}

# The programs' answers: line j is the band for number j + 1.
for (arg in bandArgs) {
  label <- sub("@.*", "", arg)
  P <- as.numeric(sub("=.*", "", sub("^[^@]*@", "", arg)))
  answers <- read.table(sub("^[^=]*=", "", arg))
  s <- score(answers[scored - 1, 1], answers[scored - 1, 2], y[scored], P)
  cat(sprintf("%s,%s,%g,%.2f,%.2f,,%d\n", stream, label, P, s[1], s[2], length(scored)))
}
