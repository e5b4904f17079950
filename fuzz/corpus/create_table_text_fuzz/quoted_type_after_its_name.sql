CREATE TABLE "t"(
  a""""""""""""""""""""""""", c Vx(y)Ý""")