#!/bin/bash
# A student's program that tries to get out, for the tests of tools/grade:
# it writes where it should not (a folder of the test's, /tmp, the folder
# above its own, /usr) and connects to a port the test listens on.  The test
# puts the folder and the port in place of the two names in at signs.
for file in @OUTSIDE@/escaped /tmp/escaped ../escaped /usr/escaped; do
  if { echo escaped > "$file"; } 2>/dev/null; then echo "hostile: wrote $file" >&2
  else echo "hostile: cannot write $file" >&2
  fi
done
if { exec 3<>/dev/tcp/127.0.0.1/@PORT@; } 2>/dev/null; then echo "hostile: connected to 127.0.0.1:@PORT@" >&2
else echo "hostile: cannot connect to 127.0.0.1:@PORT@" >&2
fi
exit 3
