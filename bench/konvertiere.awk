# The same conversion in awk: one record per non-empty line, fields 12 and 13, CR LF.
BEGIN { FS = "|"; ORS = "\r\n" }
{ sub(/\r$/, "") }
/^[ \t]*$/ { next }
NF < 14 { print "Zeile " NR ": kein gültiger Eintrag" > "/dev/stderr"; exit 1 }
{ print "[|][0][10]|||" $12 "|" $13 "[0]||" }
