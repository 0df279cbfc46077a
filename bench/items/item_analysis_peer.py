#!/usr/bin/python3
"""The peer of bench_items: the same item statistics of one test computed with pandas/numpy from
the same rows, fetched with the mariadb command-line client as tab-separated text.

usage: item_analysis_peer.py TEST_ID   (the server's root over VESK_TEST_DB_SOCKET: the client's
account may read no table)
Prints one line: "peer fetch_ms=F stats_ms=S facility_sum=X alpha=A".
"""
import io
import os
import subprocess
import sys
import time

import numpy as np
import pandas as pd


def fetch(sql):
    out = subprocess.run(
        ["mariadb", "--batch", "--skip-column-names", "-S", os.environ["VESK_TEST_DB_SOCKET"],
         "-u", "root", "ravn", "-e", sql],
        check=True, capture_output=True).stdout
    return out


def main():
    test = int(sys.argv[1])
    start = time.perf_counter()
    keys_text = fetch("select q.id, q.gr_num, a.id, a.is_true from test_quests q join tq_answers a on "
                      "a.id_quest=q.id where q.id_test=%d" % test)
    log_text = fetch("select distinct id_account, try_num from log_test_passing where id_test=%d and try_num>0" % test)
    sets_text = fetch("select tqt.id_account, tqt.try_num, tqt.id_test_quests from test_quests tq join "
                      "test_quests_to tqt on tqt.id_test_quests=tq.id where tq.id_test=%d" % test)
    answers_text = fetch("select af.id_account, af.try_num, af.id_answer from test_to tt join test_answers_from af "
                         "on af.id_test_to=tt.id where tt.id_test=%d and af.try_num>0" % test)
    keys = pd.read_csv(io.BytesIO(keys_text), sep="\t", header=None, names=["qid", "grp", "aid", "ok"])
    log = pd.read_csv(io.BytesIO(log_text), sep="\t", header=None, names=["acc", "try"])
    sets = pd.read_csv(io.BytesIO(sets_text), sep="\t", header=None, names=["acc", "try", "qid"])
    answers = pd.read_csv(io.BytesIO(answers_text), sep="\t", header=None, names=["acc", "try", "aid"])
    fetched = time.perf_counter()

    sets = sets.merge(log, on=["acc", "try"])
    correct = keys.groupby("qid")["ok"].sum().rename("correct")
    chosen = answers.merge(keys[["aid", "qid", "ok"]], on="aid")
    counts = chosen.groupby(["acc", "try", "qid"]).agg(right=("ok", "sum"), chosen=("ok", "size")).reset_index()
    slots = sets.merge(counts, on=["acc", "try", "qid"], how="left").fillna({"right": 0, "chosen": 0})
    slots = slots.merge(correct, left_on="qid", right_index=True)
    wrong = slots["chosen"] - slots["right"]
    denominator = slots["correct"] + wrong
    slots["credit"] = np.where((slots["chosen"] > 0) & (denominator > 0), slots["right"] / denominator.where(denominator > 0, 1), 0.0)
    attempt = slots.groupby(["acc", "try"])["credit"].agg(["sum", "size"]).rename(columns={"sum": "total", "size": "n"})
    slots = slots.join(attempt, on=["acc", "try"])
    slots["rest"] = (slots["total"] - slots["credit"]) / (slots["n"] - 1)
    facility = slots.groupby("qid")["credit"].mean() * 100
    discrimination = slots.groupby("qid")[["credit", "rest"]].apply(lambda g: g["credit"].corr(g["rest"]) if len(g) >= 5 else np.nan)
    held = slots.groupby("qid").size()
    shares = chosen.merge(log, on=["acc", "try"]).groupby("aid").size()
    shares = shares / keys.set_index("aid")["qid"].map(held).reindex(shares.index)
    by_group = slots.merge(keys[["qid", "grp"]].drop_duplicates(), on="qid").pivot_table(
        index=["acc", "try"], columns="grp", values="credit", aggfunc="mean").dropna()
    k = by_group.shape[1]
    alpha = k / (k - 1) * (1 - by_group.var(ddof=1).sum() / by_group.sum(axis=1).var(ddof=1))
    done = time.perf_counter()
    print("peer fetch_ms=%.1f stats_ms=%.1f facility_sum=%.6f discrimination_sum=%.6f shares=%d alpha=%.6f" % (
        (fetched - start) * 1000, (done - fetched) * 1000, facility.sum(), discrimination.sum(), len(shares), alpha))


if __name__ == "__main__":
    main()
