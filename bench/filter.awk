# The filtering a user would write in awk instead of running vorndal-filter: the same report for a
# table without lines over 100 characters.
#   awk -v table_name=NAME -v threshold=20 -v language=C -f filter.awk TABLE > REPORT
function empty(n) { while (n-- > 0) print "" }
function image(v) { return v < 0 ? v : " " v }
BEGIN {
  ORS = "\r\n"
  empty(3)
  print (language ~ /^[Aa]/ ? "Language assumed to be Ada" : "Language assumed to be C")
  print "Complexity threshold = " image(threshold + 0)
  empty(2)
  empty(1)
  print "         Threshold Data Table for Files in:  " table_name
  empty(1)
  print "FILE NAME            EXT   " (language ~ /^[Aa]/ ? "EXEC" : "PDIR") "  STMT   NCNB    BLK   TEXT   TOTAL BLK CMT "
  print "  SUBPROGRAM    CMP  CMP   STMTS  LOC    LOC    LOC   CMTS   LINES  %   %  "
  empty(1)
  pad = sprintf("%75s", "")
  split("   1 ... 5             |   6 ... 10            |  11 ... 15            |  16 ... 20            |  21 ... 25            |  26 ... 30            |  31 ... 35            |  36 ... 40            |  41 ... 45            |  46 ... 50            |  51 ... 100           | 101 .......           ", label, "|")
}
{ sub(/\r$/, "") }
substr($0, 1, 8) == "  TOTALS" { exit }
substr($0, 1, 1) != " " && $0 != "" {
  if (substr($0, 1, 9) != "FILE NAME") print
  next
}
substr($0, 3, 1) == " " || substr($0, 3, 1) == "" || substr($0, 1, 14) == "  global/file " { next }
substr($0, 19, 1) ~ /[0-9]/ {
  c = substr($0, 17, 3) + 0
  if (c >= threshold + 0) print substr($0 pad, 1, 75)
  if (c > 100) c = 58; else if (c > 50) c = 53
  if (c > 0) { count++; range[int((c - 1) / 5) + 1]++ }
}
END {
  empty(3)
  print "     [ Those files above without numeric output have no         ]"
  print "     [ subroutines with complexities at or above the threshold. ]"
  empty(3)
  printf "Complexity Profile:   %8d Modules\r\n", count
  empty(1)
  print "Complexity Range       Count "
  for (i = 1; i <= 12; i++) printf "%s%4d\r\n", label[i], range[i]
}
