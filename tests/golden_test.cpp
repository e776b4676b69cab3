// The file format pinned: fixed vectors that no code of the project computes.
//
// They were printed by tools/golden_vectors.py, a separate rendering of the
// generator and of both table builds in another language, written from their
// description and not from this code; before printing, it checks the generator's
// split arithmetic against exact arithmetic and the stated counts over every key
// and seed (passes, attempts, the one seed whose first draw is below 1). The keys
// and seeds are those whose builds meet each rare case, and a few plain ones.
// The vectors change only with a deliberate change of the format: a different
// order or range of draws that still gives valid tables breaks every file ever
// written, and these tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/code/tables.hpp"
#include "core/puzzle/letter_map.hpp"
#include "core/text/coding_path.hpp"
#include "run_program.hpp"

namespace {

struct KeyVector {
  int16_t key;
  const char* even;  // the characters 32 to 126 encoded at an even position
  const char* odd;   // the same at an odd position
};

const KeyVector kKeyVectors[] = {
    // the even pair's first draw is the negative result
    {10729, "jq^NVM{# n&_`D]W~U\"Zs:}r@t3/koQTB[h)RKmi8G*Jb.6<?LX(5FE,PISCe0%v2ca=9pdx+lu7';g-zYwA!$f>1|4yOH\\",
     "@-|,COP]Ifygaqk5{RnpeSKtDLuZB )_Q3#4$A&x~r?^zsE'd2hcl7X;o%H.0b`F*W6>\\MV!\"(9N:wG[8jvm+YTi1J/=<U}"},
    // the odd pair's first draw is the negative result
    {-12249, "xu+cT~)sC,pZ1*Oor9PE:\"e?@'(R] 4SA&%$t_!v#Dw7z2dX6IV5L3\\}jBgH8-mf/`W=0Kkl<Qahni.;q[yFbM{YU>J|GN^",
     "*~`ZjN5^L\"A!6RiP]EvJyM0sDp%TXnk\\l'?bIVfWw<K$7;9B-S(u,=tG8@1:>azmUxH)4.CO&dcQ_r#3Fh{qe[g oY|}/+2"},
    // the even pair needs a second pass
    {27, "'VDK6Bv{2xg@yQoGl&MiA?:3r8ns`R,H*eC\\()aSu!#hFJ<5/7X^1[O ;q.mZjI=|+UEpftP_k%wz4N9d-c}Lb]$W\"0TY~>",
     "\"OT)32ix-},k:ML'zyFCN.^RqdH] 8A7~=V0*&J(cS{ne_#%ljraWG@9b;6m[uZfs<|P>\\gDpvoEBw1+!KXh4`QI?tU5Y/$"},
    // the odd pair needs a second pass
    {44, "\"u=.rB~54:]7wFyCZ>t\\Y9l&1eQ$`UIoHS'@/^0;#O|qaR?k82*d+}-n[XKgJ_m<)N,hi xP3V%{Ep(LGsc6DbTf!MWvjzA",
     "v43~rog(Xq\"7nxz'N&G,FOR8<V)U=|s#2iyE c1]B{K%Akjd5IY?$[DJZMWC/l6!w;u*-^S9T`Qb}pam+fPt_L:.e0>@Hh\\"},
    // a pair needs three passes
    {3566, "~`F\\M{k+9\"/(BQz?6ve!Po4c g#5p]L3*sZGhXiS|KY;0[)tA%_bxR}$@^aHy:>2w7OqD<,dUm-ujrJC&.nT'E=NWVf18lI",
     "\\m15U#W4BM?@j Hwp8b`GcA,Kz)qd.Rs^vJf<}P+I{S6F'oL7a;]/~[D:2(h_ln&=Ngk9V3!>QxZe|Y%O*yC0T\"tEr$-Xiu"},
    // a negative draw refused after the first position
    {32, "\"?x8`/o=uGl)7.v!VtiX>k3q'D}4r]OB*5yS0RH{Wb%g6z1(nsmUp2JjT[~Fd@9PwA;Q$YI_MLf|:N,\\<KEc&^ZCh#-ea+ ",
     "p@yEQ\"? xnW%gSqi#;_1\\6ur+|^RD`N2>7O8Js!K()9fv$Z]Ul=tw<c}4:LoBA'.hmeF5P,~jba3-[zHd/TXCMVYI*Gk{0&"},
    {0, "\"ACyg?L:_a@.jw9$Z=HuNq*KBe1Q \\~%5v6cJ<tn+GF3IiS[2]Y}{,kzM'0E#O`l/h4Rb-x)d7>TP^o!|8D(sXfr;V&UpmW",
     "BKQPp\"*Zi{Nk'.@T8]}`jcR%^C4F=:J,6G[X5+ eIMx91?q0S-#~s3D&OfuYhgvLwEmzoa<t_(2HUbA;!|\\7W/ryVl)n>$d"},
    {1, "m1G/Y$F)r7`!\"f'8n4qC9T]}EWR_2A 5zy|.e%v,<Z6ji~udD\\QLb[{#Jg:hUS>-&*?XMV(oIw^+0PctsKlp=B;ONaH3@kx",
     "xaX'.z4T$Do6Ev\\,]WJ(MyV^q*QUL:cN?5`Y<|;HFlip9K}n{gb>2fI=)S/#_3-~Rw7eO+@G rmtjB80%1sZh\"&[uAk!dCP"},
    {1234, "(;Jh5rgBF':TWD$QbP.S7En~kOms+-U#z^vZaw]4 9){[>*&2l8/<|H6@,Rp?u}G!%qof1eLjcNM3IyV\"XA_K\\YC=d0x`it",
     "y^0Mq*fG!czBOUs4.\"v]3{lD~YnWPH`ST9gj;+#r2A['V)hwt7e58&?mIXK=CQF6o}k_@JabN|>1ui-%$Ed(,: \\LxRZp/<"},
    {-1, "lpiI#]1F|rD%!~CqUAPK3{8[^@xb2)BkV9*ed\\4aO-M?zETL0XS+jHY:Jw`o6\"fs5g.=/(Wm R'N7>v$nhtQGZ<uc;&y_,}",
     ")$vX*1W.npJTYm!h<|q[2No}{> =\\eV:ECxP^zZSyDa#_lc&%\"sG?`@]Ab3R6FgI4(5uH0iMkwU8OK~7r9';BfQj,-Ldt+/"},
    {32767, "mTH&'n*G.K?|Vd#liOrkc79Bp1^PbqN~CE{5-\\I/8FgLuR,(j$0 =o\"_)[ta;YyX4U%2><]@J}Dsh6v`eZxQ!WwSzA+M:3f",
     "g9FsR.[xp7JX5@4 yNTZfelhItV2D-B=Wbj_:~$/ac8wAYd+\\o\"];OUG1!&%^)CE<HiM*QS'vnK|,6LP{0}#r`3?kumz>q("},
    {-32768, "!4`fP U6t~g*=95JAk_E,O'3iZ{/owm8Sp&I\"^L#.$(02[be1CshMYaN]Q)lvzjB7nVFG>DTc%@;}rq<X\\?K-|HR:+Wyuxd",
     "f{\\-Wr=SU.T49zh$`!x+vAF sVtYngL'0M8%<k:op,Z5@[IcK/H6_COa#Eel3Ny&D12(>R~]7jPwibq;\"m^u*G)XdQ?B}|J"},
};

struct SeedVector {
  int16_t seed;
  const char* letters;  // what 'A' to 'Z' become
};

const SeedVector kSeedVectors[] = {
    {10729, "ZRBTXOLPSAQDYFJVMCHENGKUWI"},  // the first draw is the negative result
    {28, "DAYFJPVZRMUXEOIKLBHNTGQWSC"},     // a second attempt
    {1452, "NTPQYLXJEZCOUIRBDMFGSWKAVH"},   // four attempts
    {7, "XCTZIMWNJPYKESROHVDGLQFBUA"},      // 'Z' stands for 'A'
    {622, "ZPRMIGLDAUBEHKNSCYXJWFTVOQ"},    // a negative draw refused after the first letter
    {1234, "ODVELWTBMFJXGZQCAHPNYRKSIU"},  {0, "CTBEURJOGZIFXDVHWAYNQMSKLP"},      {-1, "IKETLHSAYBZVGWRUFCDOXNMJQP"},
    {32767, "NARFSUOELIYVTCZMJBPHDQKGWX"}, {-32768, "WNFSARKEXQHYTGDIBCZJOLPMVU"},
};

// Lines that hold bytes with no code, and their encoding with key 1234: the
// printable characters are numbered 0, 1, 2 ... whatever stands between them.
struct LineVector {
  const char* line;
  const char* encoded;
};

const LineVector kLineVectors[] = {
    {"A\011B", "^g\015\012"},
    {"caf\303\251 au lait\0112 \177\001eggs", "o}ey%:(u%|Kv(JLb_\015\012"},
    {"\011\011\011indented\011three\011tabs", "c-fJy,1@KNAJ1,%k_\015\012"},
};

const std::string kOpening = "ab*";  // notice page, start page, stop the display

// The option that forces each coding loop this machine has: the vectors hold on every one.
std::vector<std::string> path_options() {
  std::vector<std::string> options;
  for (CodingPath path : kCodingPaths)
    if (machine_has(path)) options.push_back(std::string("--coding-path=") + coding_path_name(path));
  return options;
}

// The program in the directory, reading in_name into out_name, with these
// keys, on the coding loop the option forces.
RunResult run_in(const std::string& program, const TempDir& dir, const std::string& in_name,
                 const std::string& out_name, const std::string& keys, const std::string& path) {
  RunOptions options;
  options.args = {path, in_name, out_name};
  options.keys = keys;
  options.cwd = dir.path();
  return run_program(program, options);
}

std::string printable() {
  std::string all;
  for (int c = 32; c <= 126; ++c) all += static_cast<char>(c);
  return all;
}

std::string image(const CharTable& encode) {
  std::string out;
  for (int k = 1; k <= 95; ++k) out += static_cast<char>(encode[k] + 31);
  return out;
}

// The printable characters from line position `first` on, each through the
// table of its position's parity.
std::string interleaved(const KeyVector& v, size_t first) {
  std::string out;
  for (size_t i = 0; i < 95; ++i) out += ((first + i) % 2 == 0 ? v.even : v.odd)[i];
  return out;
}

TEST(Golden, EncoderTables) {
  for (const KeyVector& v : kKeyVectors) {
    RandomGenerator rng;
    rng.seed_random(v.key);
    EncoderTables t;
    build_encoder_tables(rng, t);
    EXPECT_EQ(image(t.even_encode), v.even) << "key " << v.key;
    EXPECT_EQ(image(t.odd_encode), v.odd) << "key " << v.key;
    for (int k = 1; k <= 95; ++k) {
      EXPECT_EQ(t.even_decode[static_cast<size_t>(v.even[k - 1] - 31)], k) << "key " << v.key;
      EXPECT_EQ(t.odd_decode[static_cast<size_t>(v.odd[k - 1] - 31)], k) << "key " << v.key;
    }
  }
}

TEST(Golden, LetterMaps) {
  for (const SeedVector& v : kSeedVectors) {
    RandomGenerator rng;
    rng.seed_random(v.seed);
    LetterMap map{};
    build_letter_map(rng, map);
    std::string letters;
    for (int k = 1; k <= 26; ++k) letters += static_cast<char>(map[static_cast<size_t>(k)] + 64);
    EXPECT_EQ(letters, v.letters) << "seed " << v.seed;
  }
}

// The real program, key typed: the printable characters as a line, and again
// after a '~' and a tab, which takes no place, so that each moves onto the
// other table; then the code decoded back, without the tab.
TEST(Golden, TanglenoteFiles) {
  for (const std::string& path : path_options()) {
    for (const KeyVector& v : kKeyVectors) {
      SCOPED_TRACE(path);
      TempDir dir;
      const std::string key_line = std::to_string(v.key) + "\n";
      dir.write("in.txt", printable() + "\r\n~\t" + printable() + "\r\n");
      RunResult r = run_in(TANGLENOTE_PATH, dir, "in.txt", "out.enc", kOpening + key_line + "en", path);
      ASSERT_EQ(r.status, 0) << r.console;
      const std::string encoded = interleaved(v, 0) + "\r\n" + v.even[94] + interleaved(v, 1) + "\r\n";
      EXPECT_EQ(dir.read("out.enc"), encoded + "\x1a") << "key " << v.key;

      dir.write("in.enc", encoded);
      r = run_in(TANGLENOTE_PATH, dir, "in.enc", "out.txt", kOpening + key_line + "dn", path);
      ASSERT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(dir.read("out.txt"), printable() + "\r\n~" + printable() + "\r\n\x1a") << "key " << v.key;
    }
  }
}

// The real program in batch mode: lines with tabs, control bytes and UTF-8
// encode to the fixed bytes, and decode back to their printable characters.
TEST(Golden, TanglenoteLinesWithLeftOutBytes) {
  TempDir dir;
  dir.write("key", "1234\n");
  for (const std::string& path : path_options()) {
    for (const LineVector& v : kLineVectors) {
      SCOPED_TRACE(path);
      const std::string line = v.line;
      dir.write("in.txt", line + "\n");
      RunOptions options;
      options.args = {path, "-e", "-u", "-k", "key", "in.txt"};
      options.cwd = dir.path();
      options.stdout_is = Stdout::apart;
      RunResult r = run_program(TANGLENOTE_PATH, options);
      ASSERT_EQ(r.status, 0) << r.console;
      std::string want = v.encoded;
      want.erase(want.size() - 2, 1);  // Unix text: the line end without its CR
      EXPECT_EQ(r.output, want) << line;

      dir.write("in.enc", want);
      options.args = {path, "-d", "-u", "-k", "key", "in.enc"};
      r = run_program(TANGLENOTE_PATH, options);
      ASSERT_EQ(r.status, 0) << r.console;
      std::string printable_only;
      for (char c : line)
        if (c >= 32 && c <= 126) printable_only += c;
      EXPECT_EQ(r.output, printable_only + "\n") << line;
    }
  }
}

// The real program, seed typed after 'R': the alphabet in both cases.
TEST(Golden, TanglewordFiles) {
  for (const std::string& path : path_options()) {
    for (const SeedVector& v : kSeedVectors) {
      SCOPED_TRACE(path);
      TempDir dir;
      dir.write("in.txt", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nabcdefghijklmnopqrstuvwxyz\r\n");
      RunResult r =
          run_in(TANGLEWORD_PATH, dir, "in.txt", "out.txt", kOpening + "R" + std::to_string(v.seed) + "\nn", path);
      ASSERT_EQ(r.status, 0) << r.console;
      const std::string line = std::string(v.letters) + "\r\n\n";
      EXPECT_EQ(dir.read("out.txt"), line + line + "\x1a") << "seed " << v.seed;
    }
  }
}

}  // namespace
