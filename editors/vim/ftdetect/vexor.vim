" vexor build scripts: *.vxr, and the names vexor looks for when no script is given.
autocmd BufNewFile,BufRead *.vxr,vexor,.vexor,.vexors setfiletype vexor
