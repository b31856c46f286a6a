# Helpers of the package checks.

fehler() {
  echo "FAILED: $*" >&2
  exit 1
}

# The first line of a program's output that is not empty, without its CR.
erste_zeile() {
  tr -d '\r' | grep -m1 -v '^$' || true
}

# pruefe_beispiel PROGRAMM... : renames a file with the example list file
# (given relative to the current folder as Beispiel.dat's Windows path in
# $beispiel), checks the new name, undoes the run and checks the old name.
# The program's output goes to $ausgabe.
pruefe_beispiel() {
  mkdir -p m
  touch "m/Track 07_Bär (1).mp3" "m/andere.txt"
  "$@" 'm\*.mp3' "/L:$beispiel" /E:m.log </dev/null >"$ausgabe" 2>/dev/null
  [ -e "m/07 Baer.mp3" ] || fehler "the example list file did not give \"07 Baer.mp3\": $(ls m)"
  [ -e m/andere.txt ] || fehler "a file that does not match was renamed"
  "$@" /R /E:m.log </dev/null >/dev/null 2>&1
  [ -e "m/Track 07_Bär (1).mp3" ] || fehler "/R did not rename back: $(ls m)"
}
