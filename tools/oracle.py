#!/usr/bin/env python3
"""Second implementation of the computer player, kept apart from the C++ one.

It plays the computer's turn exactly as a fresh F2 does (random order off,
book off, no clock, fixed IQ budget) and prints one line per position in the
format of `kestrix --bench`, so the two programs can be compared line by line.

    python3 tools/oracle.py [--iq N] [FILE ...]

Without FILE it runs the built-in positions of the C++ bench.  Every global
is a plain module variable, 16-bit ones wrapped with w16 when stored, and
every division truncates toward zero, as the game's arithmetic does.
"""

import sys
import time


def w16(v):
    """Store v in a signed 16-bit variable."""
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def tdiv(a, b):
    """Integer division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


# ---------------------------------------------------------------- board

BORDER = -4
board = [0] * 1000
boardx = 8
boardy = 8
bmult = 10
cornmode = 0
nempty = 0
ccolor = 0
opcolor = 0

# per-game state that newboard resets
fullgame = 1
ngame = 0
npass = 0
mgame = [0] * 2000
initbrd = [0] * 1000
initcolor = 2

# move test
tpos = 0
cxpos = 0
cypos = 0
execmove = 0
islegal = 0
nflip = 0
ceval = 0

# value table and counts
poseval = [0] * 1000
vacval = [0, 1, 1, 2, 2, 2, 3, 3, 3, 3]
lowlimit = 0
gamestage = 0
nwhite = 0
nblack = 0
nsqrs = 0
sqrx = [0] * 400
sqry = [0] * 400
sqrpos = [0] * 400

# settings (bench: random order off, book off, no clock)
iqcutoff = 50
killerflag = 1
trimflag = 1
shortflag = 1
mobflag = 1
fastend = 1
oddbits2 = 0
losemode = 0

# search state
PLIES = 64            # the exact search may go a few plies past 38
cply = 1
cwhite = 0
cblack = 0
cempty = 0
ccut = 0
upscore = 0
xeval = 0
windowlo = -32000
windowhi = 32000
maxply = 0
shortply = 1
doingshort = 0
tempiq = 0
templo = 0
temphi = 0
zapmove = 0
zapiq = 0
aborted = 0
endsearch = 0
iqwas = 0
targetticks = 0
endtarg = 0
nmoves = 0
cmove = 0
killerx = 0
killery = 0
oldsqrs = 0
begbrd = 0
endbrd = 0
mvstack = 0
mvx = 0               # the four list cursors always move together

tcolor = [0] * PLIES
tcwhite = [0] * PLIES
tcblack = [0] * PLIES
tnmoves = [0] * PLIES
tccut = [0] * PLIES
tscore = [0] * PLIES
tispass = [0] * PLIES
tcmove = [0] * PLIES
txmove = [0] * PLIES
tymove = [0] * PLIES
twindlo = [0] * PLIES
twindhi = [0] * PLIES
tbesteval = [0] * PLIES
tbestxmove = [0] * PLIES
tbestymove = [0] * PLIES

LISTSIZE = 40000
xmvx = [0] * LISTSIZE
xmvy = [0] * LISTSIZE
xmveval = [0] * LISTSIZE
xmvflip = [0] * LISTSIZE

tboardstack = [0] * (PLIES * 442)

nodecount = 0
plylimit = 0          # times a node at the deepest main ply was cut to a leaf
MAXPLY = 38


# ---------------------------------------------------------------- newboard

def mirrorset(x, y):
    board[y * bmult + x] = BORDER
    board[y * bmult + boardx + 1 - x] = BORDER
    board[(boardy + 1 - y) * bmult + x] = BORDER
    board[(boardy + 1 - y) * bmult + boardx + 1 - x] = BORDER


def newboard():
    global ccolor, fullgame, ngame, npass, nempty
    ccolor = 2
    fullgame = 1
    ngame = 0
    npass = 0
    for x in range(1, boardx + 1):
        board[x] = BORDER
        board[(boardy + 1) * bmult + x] = BORDER
        for y in range(1, boardy + 1):
            board[y * bmult + x] = 0
    for y in range(0, boardy + 2):
        board[y * bmult] = BORDER
        board[y * bmult + boardx + 1] = BORDER
    if cornmode & 1:
        mirrorset(1, 1)
    if cornmode & 2:
        mirrorset(2, 1)
        mirrorset(1, 2)
    if cornmode & 4:
        mirrorset(2, 2)
    if cornmode & 8:
        mirrorset(3, 1)
        mirrorset(1, 3)
    a = boardx // 2
    b = boardy // 2
    board[b * bmult + a] = 1
    board[(b + 1) * bmult + a + 1] = 1
    board[b * bmult + a + 1] = 2
    board[(b + 1) * bmult + a] = 2
    nempty = 0
    for y in range(1, boardy + 1):
        for x in range(1, boardx + 1):
            if board[y * bmult + x] != BORDER:
                nempty += 1


# ---------------------------------------------------------------- move test

def fevalpos():
    """Full test at tpos for ccolor; score in ceval, from white's side."""
    global islegal, opcolor, nflip, ceval
    islegal = 0
    opcolor = 3 - ccolor
    nflip = 0
    ev = poseval[tpos]
    dirs = []
    if cxpos > 2:
        dirs += (-1, bmult - 1, -bmult - 1)
    if cxpos < boardx - 1:
        dirs += (1, 1 - bmult, bmult + 1)
    dirs += (bmult, -bmult)
    for cdir in dirs:
        p = tpos + cdir
        if board[p] != opcolor:
            continue
        n = 1
        s = poseval[p]
        p += cdir
        while board[p] == opcolor:
            n += 1
            s += poseval[p]
            p += cdir
        if board[p] != ccolor:
            continue
        islegal = 1
        nflip += n
        ev += 2 * s
        if execmove:
            p = tpos + cdir
            for _ in range(n):
                board[p] = ccolor
                p += cdir
    if ccolor == 2:
        ev = -ev
    ceval = w16(ev)


def qevalpos():
    """Quick test at (cxpos, cypos): legality, count and flips only."""
    global islegal, opcolor, nflip, tpos
    islegal = 0
    opcolor = 3 - ccolor
    nflip = 0
    tpos = cypos * bmult + cxpos
    dirs = []
    if cxpos > 2:
        dirs += (-1, bmult - 1, -bmult - 1)
    if cxpos < boardx - 1:
        dirs += (1, 1 - bmult, bmult + 1)
    dirs += (bmult, -bmult)
    for cdir in dirs:
        p = tpos + cdir
        if board[p] != opcolor:
            continue
        n = 1
        p += cdir
        while board[p] == opcolor:
            n += 1
            p += cdir
        if board[p] != ccolor:
            continue
        islegal = 1
        nflip += n
        if execmove:
            p = tpos + cdir
            for _ in range(n):
                board[p] = ccolor
                p += cdir


# ---------------------------------------------------------------- record

def putpiece(x, y, colour):
    """Silent play and record of a move of ccolor at (cxpos, cypos)."""
    global execmove, tpos, npass, ngame
    execmove = 1
    tpos = cypos * bmult + cxpos
    fevalpos()
    if not islegal:
        return
    npass = 0
    board[y * bmult + x] = colour
    tpos = y * bmult + x
    ngame += 1
    mgame[ngame] = x + 32 * y + 1024 * ccolor


def putpass():
    global ngame
    ngame += 1
    mgame[ngame] = 1024 * ccolor


def replaygame():
    """Silent replay of the record; False when an entry was not legal."""
    global ccolor, fullgame, cxpos, cypos
    tgame = ngame
    tfull = fullgame
    saved = mgame[1:tgame + 1]
    newboard()
    fullgame = tfull
    if fullgame == 0:
        board[0:bmult * bmult] = initbrd[0:bmult * bmult]
        ccolor = initcolor
    if tgame == 0:
        return True
    for entry in saved:
        ccolor = entry // 1024
        cypos = (entry // 32) & 31
        cxpos = entry & 31
        if cxpos != 0:
            # a damaged record may name an occupied square: not a legal move
            if board[cypos * bmult + cxpos] != 0:
                return False
            putpiece(cxpos, cypos, ccolor)
            if not islegal:
                return False
    ccolor = 3 - ccolor
    return True


# ---------------------------------------------------------------- counts

def countpieces():
    global nwhite, nblack, nsqrs, gamestage
    nwhite = nblack = nsqrs = 0
    for y in range(1, boardy + 1):
        for x in range(1, boardx + 1):
            p = y * bmult + x
            k = board[p]
            if k == 1:
                nwhite += 1
            elif k == 2:
                nblack += 1
            elif k == 0:
                nsqrs += 1
                sqrx[nsqrs] = x
                sqry[nsqrs] = y
                sqrpos[nsqrs] = p
    gamestage = (nwhite + nblack) * 100 // nempty


# ---------------------------------------------------------------- value table

def vacantabout(p):
    n = 0
    for q in (p - bmult - 1, p - bmult, p - bmult + 1, p - 1, p + 1,
              p + bmult - 1, p + bmult, p + bmult + 1):
        if board[q] == 0:
            n += 1
    return n


def setcornval(x, y, dx, dy):
    cval = 80 if cornmode == 0 else 40
    dval = tdiv(gamestage, 6) - 14
    diag = dval - 12
    c = y * bmult + x
    poseval[c + dx + dy] = diag if (board[c] & 3) == 0 else 6
    for step, side in ((dx, dy), (dy, dx)):
        r = c
        n = 0
        while board[r] == BORDER and n < boardx - 3:
            r += step
            n += 1
        k = board[r]
        poseval[r] = cval
        if poseval[r + side] == 0 and k == 0:
            poseval[r + side] = dval
        if poseval[r + step + side] == 0 and k == 0:
            poseval[r + step + side] = dval
        s = r + step
        if poseval[s] < cval:
            poseval[s] = dval
            if k != 0:
                poseval[s] = 6
                if board[s] == k:
                    poseval[s + step] = 6


def setalleval():
    global lowlimit
    lowlimit = tdiv(nwhite + nblack, 15) + 2
    base = 1 if nempty - nwhite - nblack < 15 else 0
    for i in range(1, 700):
        poseval[i] = base
    if gamestage < 30:
        e = -1
    elif gamestage < 50:
        e = 0
    else:
        e = 1
    for x in range(1, boardx + 1):
        poseval[1 * bmult + x] = e
        poseval[boardy * bmult + x] = e
    for y in range(0, boardy + 2):
        poseval[y * bmult + 1] = e
        poseval[y * bmult + boardx] = e
    setcornval(1, 1, 1, bmult)
    setcornval(boardx, 1, -1, bmult)
    setcornval(1, boardy, 1, -bmult)
    setcornval(boardx, boardy, -1, -bmult)
    if boardx < 6:
        for i in range(1, 700):
            poseval[i] = w16(tdiv(poseval[i], 6) + 1)
    for i in range(1, 700):
        if board[i] != 0 and poseval[i] < 0:
            poseval[i] = 0
    for y in range(1, boardy + 1):
        for x in range(1, boardx + 1):
            p = y * bmult + x
            n = vacantabout(p)
            if gamestage < 30 and n > 0:
                n -= 1
            poseval[p] = w16(poseval[p] - vacval[n])


# ---------------------------------------------------------------- move lists

def directions(x):
    """The directions the move test scans from column x, in its order."""
    d = []
    if x > 2:
        d += (-1, bmult - 1, -bmult - 1)
    if x < boardx - 1:
        d += (1, 1 - bmult, bmult + 1)
    return tuple(d + [bmult, -bmult])


DIRS = []


def genmoves():
    """fevalpos with execmove 0 on every listed empty square, written out
    here because it is where the oracle spends its time."""
    global nmoves, execmove, tpos, cxpos, cypos, islegal, opcolor, nflip, ceval
    nmoves = 0
    execmove = 0
    own = ccolor
    opp = 3 - own
    bd = board
    pe = poseval
    dirs = DIRS
    j = mvx
    legal = flips = ev = 0
    tested = p = x = y = 0
    for i in range(1, nsqrs + 1):
        p = sqrpos[i]
        if bd[p] != 0:
            continue
        tested = p
        x = sqrx[i]
        y = sqry[i]
        legal = 0
        flips = 0
        ev = pe[p]
        for d in dirs[x]:
            q = p + d
            if bd[q] != opp:
                continue
            n = 1
            s = pe[q]
            q += d
            while bd[q] == opp:
                n += 1
                s += pe[q]
                q += d
            if bd[q] == own:
                legal = 1
                flips += n
                ev += 2 * s
        if own == 2:
            ev = -ev
        if ev > 32767 or ev < -32768:
            ev = w16(ev)
        if legal:
            nmoves += 1
            j += 1
            xmvx[j] = x
            xmvy[j] = y
            xmveval[j] = ev
            xmvflip[j] = flips
    if tested:
        tpos, cxpos, cypos = tested, x, y
        islegal, nflip, ceval, opcolor = legal, flips, ev, opp


def picknextmove():
    if cmove >= nmoves:
        return
    best = mvx + cmove
    if ccolor == 1:
        for j in range(mvx + cmove + 1, mvx + nmoves + 1):
            if xmveval[j] > xmveval[best]:
                best = j
    else:
        for j in range(mvx + cmove + 1, mvx + nmoves + 1):
            if xmveval[j] < xmveval[best]:
                best = j
    c = mvx + cmove
    xmvx[c], xmvx[best] = xmvx[best], xmvx[c]
    xmvy[c], xmvy[best] = xmvy[best], xmvy[c]
    xmveval[c], xmveval[best] = xmveval[best], xmveval[c]
    xmvflip[c], xmvflip[best] = xmvflip[best], xmvflip[c]


def setkiller():
    for j in range(mvx + 1, mvx + nmoves + 1):
        if xmvx[j] == killerx and xmvy[j] == killery:
            xmveval[j] = w16(xmveval[j] - 20 if ccolor == 2 else xmveval[j] + 20)
            return


# ---------------------------------------------------------------- search

def finalvalue():
    if cwhite == cblack:
        v = 0
    elif cwhite > cblack:
        v = cwhite - cblack + 20000
    else:
        v = cwhite - cblack - 20000
    return w16(-v) if losemode else v


def saveboard():
    tboardstack[mvstack + begbrd:mvstack + endbrd + 1] = board[begbrd:endbrd + 1]


def restoreboard():
    board[begbrd:endbrd + 1] = tboardstack[mvstack + begbrd:mvstack + endbrd + 1]


def compmove():
    global nodecount, cempty, xeval, ccut, maxply, upscore, shortply
    global windowlo, windowhi, templo, temphi, tempiq, doingshort, iqcutoff
    global plylimit
    nodecount += 1
    cempty = nempty - cwhite - cblack
    if cempty <= 0:
        xeval = finalvalue()
        return
    leaf = ccut > iqcutoff
    if cply >= MAXPLY and not leaf and cempty > 2:
        # no node below the deepest main ply: score this one as a leaf
        plylimit += 1
        leaf = True
    if leaf and cply > 1 and cempty > 2:
        v = upscore
        if cempty > 15:
            v = w16(v + cblack - cwhite)
        if cwhite < lowlimit:
            v = w16(v - 4 * (lowlimit - cwhite))
        if cblack < lowlimit:
            v = w16(v + 4 * (lowlimit - cblack))
        if v >= 0:
            v = w16(v + 1)
        if cwhite < 1 or cblack < 1:
            v = finalvalue()
        xeval = v
        return
    genmoves()
    if nmoves > 1:
        if nmoves < 8:
            ccut = w16(ccut + nmoves + 4)
        else:
            ccut = w16(ccut + nmoves // 2 + 7)
    elif cply > 2 and tnmoves[cply - 2] < 2:
        ccut = w16(ccut - 2)
    if cply > maxply:
        maxply = cply
    if cply == 1 and nmoves == 0:
        return
    if ccolor == 1:
        if nmoves < 4:
            upscore = w16(upscore - (7 - 2 * nmoves))
        if mobflag:
            upscore = w16(upscore + nmoves)
    else:
        if nmoves < 4:
            upscore = w16(upscore + (7 - 2 * nmoves))
        if mobflag:
            upscore = w16(upscore - nmoves)
    tccut[cply] = ccut
    tcolor[cply] = ccolor
    tispass[cply] = 0
    tscore[cply] = upscore
    tcwhite[cply] = cwhite
    tcblack[cply] = cblack
    saveboard()
    tnmoves[cply] = nmoves
    shortply = 1
    if shortflag and tdiv(iqcutoff, 2) > ccut and doingshort == 0 and nmoves > 1:
        templo = windowlo
        temphi = windowhi
        windowlo = -32767
        windowhi = 32767
        tempiq = iqcutoff
        doingshort = 1
        iqcutoff = tdiv(iqcutoff, 2)
        shortply = cply
        scanmoves()
        iqcutoff = tempiq
        if aborted == 1:
            return
        windowlo = templo
        windowhi = temphi
        doingshort = 0
        shortply = 1
        scanmoves()
        return
    scanmoves()


def scanmoves():
    global killerx, killery, xeval, ccolor, cmove, cxpos, cypos, nflip, ceval
    global execmove, tpos, upscore, ccut, cwhite, cblack, windowlo, windowhi
    global endsearch, iqcutoff, targetticks
    killerx = tbestxmove[cply]
    killery = tbestymove[cply]
    tbesteval[cply] = -32000 if ccolor == 1 else 32000
    tbestxmove[cply] = 0
    tbestymove[cply] = 0
    if nmoves == 0:
        if cply > 1 and tispass[cply - 1] == 1:
            xeval = finalvalue()
            return
        tispass[cply] = 1
        ccolor = 3 - ccolor
        uptree()
        return
    if killerflag and nmoves > 1 and killerx != 0:
        setkiller()
    cmove = 1
    while cmove <= nmoves:
        picknextmove()
        j = mvx + cmove
        cxpos = xmvx[j]
        cypos = xmvy[j]
        nflip = xmvflip[j]
        ceval = xmveval[j]
        if cply == 1 and doingshort == 0 and endsearch == 0:
            ccut = w16(ccut + cmove // 2)
            if cmove == 1 and iqcutoff > 40:
                ccut = w16(ccut - 1)
        execmove = 1
        tpos = cypos * bmult + cxpos
        fevalpos()
        board[tpos] = ccolor
        upscore = w16(upscore + (-ceval if losemode else ceval))
        if (cxpos == 1 or cxpos == boardx) and (cypos == 1 or cypos == boardy):
            ccut = w16(ccut - 1)
        if ccolor == 1:
            cwhite += nflip + 1
            cblack -= nflip
        else:
            cwhite -= nflip
            cblack += nflip + 1
        ccolor = 3 - ccolor
        uptree()
        v = xeval
        xmveval[mvx + cmove] = v
        if trimflag:
            if ccolor == 2:
                if v < windowhi:
                    windowhi = v
            elif v > windowlo:
                windowlo = v
        if (v > tbesteval[cply]) if ccolor == 1 else (v < tbesteval[cply]):
            if zapmove == 0:
                tbesteval[cply] = v
                tbestxmove[cply] = cxpos
                tbestymove[cply] = cypos
            if cply > shortply:
                if ccolor == 1:
                    if (tbesteval[cply - 1] <= v and tispass[cply - 1] == 0) or v >= windowhi:
                        xeval = v
                        return
                else:
                    if (tbesteval[cply - 1] >= v and tispass[cply - 1] == 0) or v <= windowlo:
                        xeval = v
                        return
            if windowlo >= windowhi:
                xeval = v
                return
        if cply == 1:
            if endsearch == 0 and (v > 19999 or v < -19999):
                endsearch = 1
                iqcutoff = w16(iqcutoff + 3)
                targetticks = endtarg
        cmove += 1
    xeval = tbesteval[cply]


def uptree():
    global mvx, cply, mvstack, windowlo, windowhi, cmove, upscore, cxpos, cypos
    global ccolor, cwhite, cblack, nmoves, ccut, oldsqrs, nsqrs
    tcmove[cply] = cmove
    txmove[cply] = cxpos
    tymove[cply] = cypos
    twindlo[cply] = windowlo
    twindhi[cply] = windowhi
    mvx += nmoves
    cply += 1
    mvstack += endbrd
    if nempty - cwhite - cblack < 5 and fastend:
        oldsqrs = nsqrs
        for csqr in range(nsqrs, 0, -1):
            if board[sqrpos[csqr]] != 0:
                n = nsqrs
                sqrpos[csqr], sqrpos[n] = sqrpos[n], sqrpos[csqr]
                sqrx[csqr], sqrx[n] = sqrx[n], sqrx[csqr]
                sqry[csqr], sqry[n] = sqry[n], sqry[csqr]
                nsqrs -= 1
        fcompmove()
        nsqrs = oldsqrs
    else:
        compmove()
    cply -= 1
    mvstack -= endbrd
    restoreboard()
    windowlo = twindlo[cply]
    windowhi = twindhi[cply]
    cmove = tcmove[cply]
    upscore = tscore[cply]
    cxpos = txmove[cply]
    cypos = tymove[cply]
    ccolor = tcolor[cply]
    cwhite = tcwhite[cply]
    cblack = tcblack[cply]
    nmoves = tnmoves[cply]
    ccut = tccut[cply]
    mvx -= nmoves


def fcompmove():
    global nodecount, cempty, xeval, maxply, nmoves, cmove, cxpos, cypos
    global execmove, ccolor, cwhite, cblack, windowlo, windowhi
    nodecount += 1
    cempty = nempty - cwhite - cblack
    if cempty <= 0:
        xeval = finalvalue()
        return
    if cply > maxply:
        maxply = cply
    tcolor[cply] = ccolor
    tispass[cply] = 0
    tcwhite[cply] = cwhite
    tcblack[cply] = cblack
    saveboard()
    tbesteval[cply] = -32000 if ccolor == 1 else 32000
    tbestxmove[cply] = 0
    tbestymove[cply] = 0
    nmoves = 0
    cmove = 1
    while cmove <= nsqrs:
        if board[sqrpos[cmove]] == 0:
            cxpos = sqrx[cmove]
            cypos = sqry[cmove]
            execmove = 1
            qevalpos()
            if islegal:
                board[tpos] = ccolor
                nmoves += 1
                if ccolor == 1:
                    cwhite += nflip + 1
                    cblack -= nflip
                else:
                    cwhite -= nflip
                    cblack += nflip + 1
                ccolor = 3 - ccolor
                tnmoves[cply] = nmoves
                if nempty - cwhite - cblack == 1 and oddbits2 == 0:
                    lastmove()
                else:
                    fuptree()
                v = xeval
                if trimflag:
                    if ccolor == 2:
                        if v < windowhi:
                            windowhi = v
                    elif v > windowlo:
                        windowlo = v
                if (v > tbesteval[cply]) if ccolor == 1 else (v < tbesteval[cply]):
                    if zapmove == 0:
                        tbesteval[cply] = v
                        tbestxmove[cply] = cxpos
                        tbestymove[cply] = cypos
                    if cply > shortply:
                        if ccolor == 1:
                            if (tbesteval[cply - 1] <= v and tispass[cply - 1] == 0) or v >= windowhi:
                                xeval = v
                                return
                        else:
                            if (tbesteval[cply - 1] >= v and tispass[cply - 1] == 0) or v <= windowlo:
                                xeval = v
                                return
                    if windowlo >= windowhi:
                        xeval = v
                        return
        cmove += 1
    if nmoves == 0:
        if tispass[cply - 1] == 1:
            xeval = finalvalue()
            return
        tispass[cply] = 1
        ccolor = 3 - ccolor
        fuptree()
        return
    xeval = tbesteval[cply]


def fuptree():
    global cply, mvstack, windowlo, windowhi, cmove, cxpos, cypos, ccolor
    global cwhite, cblack, nmoves
    tcmove[cply] = cmove
    txmove[cply] = cxpos
    tymove[cply] = cypos
    twindlo[cply] = windowlo
    twindhi[cply] = windowhi
    cply += 1
    mvstack += endbrd
    fcompmove()
    cply -= 1
    mvstack -= endbrd
    restoreboard()
    windowlo = twindlo[cply]
    windowhi = twindhi[cply]
    cmove = tcmove[cply]
    cxpos = txmove[cply]
    cypos = tymove[cply]
    ccolor = tcolor[cply]
    cwhite = tcwhite[cply]
    cblack = tcblack[cply]
    nmoves = tnmoves[cply]


def lastmove():
    global cxpos, cypos, execmove, cwhite, cblack, xeval, ccolor
    last = 0
    for i in range(1, nsqrs + 1):
        if board[sqrpos[i]] == 0:
            last = i
            break
    if last:
        keepx, keepy = cxpos, cypos
        cxpos = sqrx[last]
        cypos = sqry[last]
        execmove = 0
        qevalpos()
        cxpos, cypos = keepx, keepy
    if last and islegal:
        if ccolor == 1:
            cwhite += nflip + 1
            cblack -= nflip
        else:
            cwhite -= nflip
            cblack += nflip + 1
        xeval = finalvalue()
        restoreboard()
        ccolor = tcolor[cply]
        cwhite = tcwhite[cply]
        cblack = tcblack[cply]
        return
    # counts say one square is left but the list has none (an edited
    # start can do this): no move there, so search on as usual
    fuptree()


# ---------------------------------------------------------------- computer turn

def execcomp():
    """The computer's turn up to and including the search."""
    global mvx, mvstack, aborted, zapiq, zapmove, doingshort, endsearch, maxply
    global ccut, upscore, cply, windowlo, windowhi, begbrd, endbrd, cwhite, cblack
    global iqwas, targetticks, endtarg, iqcutoff
    mvx = 0
    mvstack = 0
    aborted = 0
    targetticks = 0
    endtarg = 0
    setalleval()
    zapiq = zapmove = doingshort = maxply = ccut = upscore = endsearch = 0
    cply = 1
    windowlo = -32000
    windowhi = 32000
    for i in range(1, 41):
        tbestxmove[i] = 0
    begbrd = bmult + 1
    endbrd = boardy * bmult + boardx + 1
    DIRS[:] = [directions(x) for x in range(boardx + 2)]
    countpieces()
    cwhite = nwhite
    cblack = nblack
    iqwas = iqcutoff
    compmove()
    iqcutoff = iqwas


# ---------------------------------------------------------------- positions

SUITE = [
    ("8x8-start", 8, 0, ""),
    ("8x8-opening", 8, 0, "c4 c5 b6 d3 c2 a7"),
    ("8x8-midgame", 8, 0,
     "d3 c3 b3 e3 f3 c5 f6 g2 b5 c6 f4 a5 h1 f5 d6 e7 d7 e6 d8 c4 c7 b7 a8 b6"),
    ("8x8-late", 8, 0,
     "c4 c5 f6 c3 b5 g7 e3 e6 c2 f3 g3 a5 h8 b3 f4 f2 b4 f5 f7 h3 a3 d2 e2 e1 a6 e7 d7 c1 c6 g8 f1 g4 "
     "d1 b6 b1 d3 g6 b7 f8 a7 c7 h6 a8 b2 g5 g2"),
    ("6x6-late", 6, 0, "b3 d2 e1 b4 c5 b2 c2 b1 a1 c6 e5 e2 c1 a2 a5 a4 a3 e3 f4 f2 d1 f6"),
    ("10x10-opening", 10, 0, "g6 g7 f7 g5 h7 e8"),
    ("14x14-opening", 14, 0, "g6 h6 i7 f6 f5 g5"),
    ("19x19-opening", 19, 0, "k10 k9 k8 k11"),
    ("8x8-shape3", 8, 3, "c4 e3 f5 c5 c3 g6 e2 c2 b3 a3 b6 b5 e6 f7 b2 d3 g5 f6"),
    ("12x12-shape15", 12, 15,
     "g8 h8 h7 f8 e7 d6 e5 h6 h9 h10 i10 f4 d8 f9 g10 j11 d4 f11 h5 i7 j10 d7 e6 g5 d5 c4 b4 h4 e8 h11"),
]


def startboard(size, shape):
    global boardx, boardy, bmult, cornmode
    boardx = boardy = size
    bmult = size + 2
    cornmode = shape
    newboard()


def playmoves(moves):
    """Plays a move list from the start; False when a move is not legal."""
    global npass, ccolor, cxpos, cypos
    for tok in moves.split():
        if tok == "pass":
            putpass()
            npass += 1
        else:
            x = ord(tok[0]) - ord('a') + 1
            y = int(tok[1:])
            if x < 1 or x > boardx or y < 1 or y > boardy:
                return False
            if board[y * bmult + x] != 0:
                return False
            cxpos, cypos = x, y
            putpiece(x, y, ccolor)
            if not islegal:
                return False
        ccolor = 3 - ccolor
    return True


FILEBUFFER = 3998


def loadfile(name):
    """Reads and installs a game file as loading does; None or the reason
    it was refused."""
    global boardx, boardy, bmult, cornmode, ngame, fullgame, initcolor
    try:
        with open(name, "rb") as f:
            data = f.read(FILEBUFFER)
    except OSError:
        return "cannot open the file"
    got = len(data)
    buf = data + bytes(FILEBUFFER - got)

    def w(i):
        return w16(buf[2 * i] | (buf[2 * i + 1] << 8)) if 2 * i + 1 < FILEBUFFER else 0

    w0 = w(0)
    if w0 < 5000 or w0 > 6000:
        return "not a game file"
    n = w0 - 5000
    if 2 * (n + 8) > got:
        return "the file ends inside its trailer"
    bx, by, cm, full = w(n + 1), w(n + 2), w(n + 3), w(n + 4)
    if bx < 4 or bx > 19 or by != bx or cm < 0 or cm > 15:
        return "bad board size or shape"
    b = (bx + 2) * (bx + 2)
    note = 2 * (n + 10 + (b if full == 0 else 0))
    if full == 0 and 2 * (n + 9 + b) > got:
        return "the file ends inside its position"
    # the comment and its closing zero must have been read, unless the file
    # filled the whole buffer (a longer file is read only that far)
    if got < FILEBUFFER and 0 not in data[note:]:
        return "the file ends inside its comment"
    if full == 0:
        ic = w(n + 5)
        if ic not in (1, 2):
            return "bad colour to move"
        for i in range(b + 1):
            k = w(n + 8 + i)
            y, x = divmod(i, bx + 2)
            inside = 1 <= x <= bx and 1 <= y <= by
            if i < b and (k not in (0, 1, 2, BORDER) or (not inside and k != BORDER)):
                return "bad square in the position"
    for i in range(1, n + 1):
        e = w(i)
        x, y, c = e & 31, (e >> 5) & 31, e >> 10
        if c not in (1, 2) or x > bx or y > by or (x == 0) != (y == 0):
            return "bad record entry"
    boardx = boardy = bx
    bmult = bx + 2
    cornmode = cm
    newboard()
    ngame = n
    for i in range(1, n + 1):
        mgame[i] = w(i)
    fullgame = full
    if fullgame == 0:
        initcolor = w(n + 5)
        for i in range(b + 1):
            board[i] = initbrd[i] = w(n + 8 + i)
    replaygame()
    return None


def runturn(name, totals):
    global nodecount, plylimit
    nodecount = 0
    plylimit = 0
    # The value of a root without a move is not set by the search: both
    # programs start it from 0 for each position.
    tbesteval[1] = 0
    t0 = time.perf_counter()
    countpieces()
    execcomp()
    ms = (time.perf_counter() - t0) * 1000.0
    if tbestxmove[1] <= 0:
        move = "pass"
    else:
        move = "%c%d" % (chr(ord('A') + tbestxmove[1] - 1), tbestymove[1])
    print("bench %s move %s value %d maxply %d nodes %d ms %.1f"
          % (name, move, tbesteval[1], maxply, nodecount, ms), flush=True)
    if plylimit:
        print("oracle: %s reached the deepest main ply %d times" % (name, plylimit),
              file=sys.stderr)
    totals[0] += nodecount
    totals[1] += ms


def selftest(quiet=False):
    """The value tables the game's documentation gives as examples."""
    global tpos, cxpos, execmove, ccolor

    def table(size, shape, edits=()):
        startboard(size, shape)
        for sq, k in edits:
            board[int(sq[1:]) * bmult + ord(sq[0]) - 64] = k
        countpieces()
        setalleval()
        return [[poseval[y * bmult + x] for x in range(1, size + 1)] for y in range(1, size + 1)]

    plain = [[79, -15, -3, -3, -3, -3, -15, 79], [-15, -28, -3, -3, -3, -3, -28, -15],
             [-3, -3, -3, -2, -2, -3, -3, -3], [-3, -3, -2, -2, -2, -2, -3, -3],
             [-3, -3, -2, -2, -2, -2, -3, -3], [-3, -3, -3, -2, -2, -3, -3, -3],
             [-15, -28, -3, -3, -3, -3, -28, -15], [79, -15, -3, -3, -3, -3, -15, 79]]
    shape3 = [[0, -1, 38, -15, -15, 38, -1, 0], [-1, -27, -16, -16, -16, -16, -27, -1],
              [38, -16, -3, -2, -2, -3, -16, 38], [-15, -16, -2, -2, -2, -2, -16, -15],
              [-15, -16, -2, -2, -2, -2, -16, -15], [38, -16, -3, -2, -2, -3, -16, 38],
              [-1, -27, -16, -16, -16, -16, -27, -1], [0, -1, 38, -15, -15, 38, -1, 0]]
    small = [[13, -1, -1, 13], [-1, -2, -2, -1], [-1, -2, -2, -1], [13, -1, -1, 13]]
    corner = [[80, 5, 4, -3, -3, -3, -15, 79], [5, 4, -3, -3, -3, -3, -28, -15]] + plain[2:]
    bad = 0
    for label, got, want in (
            ("8x8 start", table(8, 0), plain),
            ("8x8 shape 3", table(8, 3), shape3),
            ("4x4 start", table(4, 0), small),
            ("8x8 taken corner", table(8, 0, (("A1", 1), ("B1", 1), ("A2", 2))), corner)):
        if got != want:
            bad += 1
            print("selftest %s: got %s" % (label, got))
    startboard(8, 0)
    countpieces()
    setalleval()
    for sq in ("D3", "C4", "F5", "E6"):
        cxpos = ord(sq[0]) - 64
        tpos = int(sq[1:]) * bmult + cxpos
        execmove = 0
        ccolor = 2
        fevalpos()
        if not islegal or nflip != 1 or ceval != 6:
            bad += 1
            print("selftest move %s: legal %d flips %d score %d" % (sq, islegal, nflip, ceval))
    if bad or not quiet:
        print("selftest", "failed" if bad else "ok")
    return 1 if bad else 0


SWITCHES = ("killerflag", "trimflag", "shortflag", "mobflag", "fastend", "oddbits", "oddbits2",
            "losemode")


def main(argv):
    global iqcutoff, plylimit
    iq = 50
    files = []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--iq":
            if i + 1 >= len(argv) or not argv[i + 1].isdigit() or int(argv[i + 1]) > 10000:
                print("oracle: --iq takes a whole number from 0 to 10000", file=sys.stderr)
                return 2
            iq = int(argv[i + 1])
            i += 1
        elif a == "--set":
            # a search switch, as kestrix --bench --set takes it
            name, _, value = (argv[i + 1] if i + 1 < len(argv) else "").partition("=")
            if name not in SWITCHES or value not in ("0", "1"):
                print("oracle: --set takes NAME=0|1, NAME one of %s" % " ".join(SWITCHES),
                      file=sys.stderr)
                return 2
            globals()[name] = int(value)
            i += 1
        elif a == "--selftest":
            return selftest()
        elif len(a) > 1 and a[0] == "-":
            print("usage: oracle.py [--iq N] [--set NAME=0|1 ...] [FILE ...]", file=sys.stderr)
            return 2
        else:
            files.append(a)
        i += 1
    sys.setrecursionlimit(10000)
    iqcutoff = iq
    totals = [0, 0.0]
    refused = 0
    if not files:
        for name, size, shape, moves in SUITE:
            startboard(size, shape)
            if not playmoves(moves):
                print("bench %s refused: a move of the built-in line is not legal" % name)
                refused += 1
                continue
            runturn(name, totals)
    else:
        for f in files:
            startboard(8, 0)
            why = loadfile(f)
            if why:
                print("bench %s refused: %s" % (f, why), flush=True)
                refused += 1
                continue
            runturn(f, totals)
    secs = totals[1] / 1000.0
    nps = int(totals[0] / secs) if secs > 0 else 0
    print("bench total nodes %d ms %.1f nps %d" % (totals[0], totals[1], nps))
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
