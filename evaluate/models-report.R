# The summary of tools/model-eval: for each stream and P, the best
# reference model's interval score and coverage, and adaptband's (alone and
# with --season) over it, as markdown.
# Usage: Rscript models-report.R models.csv
args <- commandArgs(trailingOnly = TRUE)
rows <- read.csv(args[1], header = FALSE,
                 col.names = c("stream", "method", "P", "score", "coverage", "ms", "scored"))
models <- c("ets", "arima", "stl")
for (P in sort(unique(rows$P), decreasing = TRUE)) {
  cat(sprintf("\n#### P = %g\n\n", P))
  cat("| stream | numbers scored | best model | its score | its coverage | ms a number (ets / arima / stl) |",
      "adaptband ÷ best | coverage | --season ÷ best | coverage |\n")
  cat("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|\n")
  for (s in unique(rows$stream)) {
    r <- rows[rows$stream == s & rows$P == P, ]
    m <- r[r$method %in% models, ]
    if (nrow(m) == 0) next
    best <- m[which.min(m$score), ]
    ms <- paste(sapply(models, function(k) {
      x <- m$ms[m$method == k]
      if (length(x) == 0) "-" else sprintf("%.1f", x[1])
    }), collapse = " / ")
    cell <- function(label) {
      x <- r[r$method == label, ]
      if (nrow(x) == 0) return(c("-", "-"))
      ratio <- x$score[1] / best$score
      c(if (ratio <= 1) sprintf("**%.3f**", ratio) else sprintf("%.3f", ratio),
        sprintf("%.1f", x$coverage[1]))
    }
    a <- cell("adaptband")
    k <- cell("season")
    cat(sprintf("| %s | %d | %s | %.1f | %.1f | %s | %s | %s | %s | %s |\n", s, best$scored,
                best$method, best$score, best$coverage, ms, a[1], a[2], k[1], k[2]))
  }
}
