#!/usr/bin/env python3
"""Writes the seeds of the text readers' fuzz targets: fuzz/text_corpus/,
fuzz/level_order_corpus/ and fuzz/json_corpus/, valid trees of int, double and
string values and a few malformed ones each."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SEEDS = {
    "text_corpus": {
        "empty": "()",
        "example": "(1 (2 () (4)) (3))",
        "left_only": "(7 (-8) ())",
        "doubles": "(0.5 (1e-300) (-2.25))",
        "strings": '("a\\"b" ("\\x00\\xFF\\n") ("caf\xc3\xa9"))',
        "deep": "(1 " * 50 + "(2)" + " ())" * 50,
        "trailing": "(1) rest",
        "bad_leaf": "(1 () ())",
        "unclosed": "(1 (2",
        "nested_open": "(" * 200,
    },
    "level_order_corpus": {
        "empty": "[]",
        "example": "[1,2,3,null,4]",
        "spaced": "[ 1, null, 2,\n 3 ]",
        "trailing_nulls": "[1,2,null,null,null]",
        "doubles": "[0.5,1e-300,-2.25]",
        "strings": '["a","\\x01",null,"\xc3\xa9"]',
        "too_many": "[1,null,null,2]",
        "null_root": "[null]",
        "commas": "[1" + "," * 100,
    },
    "json_corpus": {
        "empty": "null",
        "example": '{"value":1,"left":{"value":2,"left":null,"right":{"value":4,"left":null,'
        '"right":null}},"right":{"value":3,"left":null,"right":null}}',
        "sorted_keys": '{"left":{"left":null,"right":null,"value":2},"right":null,"value":1}',
        "short": '{"value":1,"right":{"value":3}}',
        "doubles": '{"value":0.5,"left":{"value":-1e300}}',
        "strings": '{"value":"a\\u0000b","right":{"value":"\xc3\xa9"}}',
        "unknown_key": '{"value":1,"x":2}',
        "no_value": '{"left":null}',
        "arrays": '{"value":' + "[" * 100,
    },
}

for folder, seeds in SEEDS.items():
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    for name, text in seeds.items():
        with open(os.path.join(HERE, folder, name), "wb") as out:
            out.write(text.encode("utf-8", "surrogateescape"))
