trace lines           42
search                complete
rows, columns         2, 2

column  candidates  no cost  over bound  taken  forward  back
     1           2        0           0      0        2     1
     2           4        2           0      1        1     2
   all           6        2           0      1        3     3

complete assignments  1
improvements          1
best total            7
best rows             2 1
