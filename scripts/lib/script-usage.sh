# Sourced by the scripts first, before they change folder: --help prints the
# script's usage, its header comment (from its second line to the first line
# that is no comment), and ends; an option the script does not take is refused
# with one line, exit code 2. The scripts take no options besides --help.
# check_script_arguments NAME ARGUMENT...   (NAME as the script's messages begin)
check_script_arguments() {
  local name=$1 argument
  shift
  for argument; do
    case $argument in
      -h|--help)
        sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
        exit 0 ;;
      -*)
        echo "$name: unknown option $argument ($name.sh --help shows the usage)" >&2
        exit 2 ;;
    esac
  done
}
