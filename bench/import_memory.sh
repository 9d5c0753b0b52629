#!/usr/bin/env bash
# Peak resident memory of `rivavaru-data import` on a 50 MB CSV sheet (265,497 rows of ten
# columns, UTF-8) and on a 50 MB vCard file of phone contacts, half of them with a photo:
# a dry run and a real import into an empty data file each, in a fresh process.
#   bench/import_memory.sh [build/bin/rivavaru-data] [work folder]
set -euo pipefail
tool=$(realpath "${1:-build/bin/rivavaru-data}")
work=${2:-/tmp/rivavaru-import-memory}
mkdir -p "$work"
cd "$work"
[ -f big.csv ] || python3 - <<'PY'
import random
random.seed(1)
fam = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
giv = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华"
with open('big.csv', 'w', encoding='utf-8') as f:
    f.write('姓名,电话,住址,职业,邮箱,微信,备注,生日,介绍人,反馈\n')
    n = 0
    while f.tell() < 50 * 1024 * 1024:
        name = random.choice(fam) + random.choice(giv) + random.choice(giv)
        f.write(f'{name}{n},138{n:08d},北京市朝阳区某某街道{n}号院{n%30}单元,销售经理,u{n}@example.com,wx{n},'
                f'老客户 买过营养素 {n} 备注备注备注,1980-05-{n%28+1:02d},李四{n%100},很好\n')
        n += 1
PY
[ -f big.vcf ] || python3 - <<'PY'
import random, base64
random.seed(2)
with open('big.vcf', 'w', encoding='utf-8', newline='') as f:
    n = 0
    while f.tell() < 50 * 1024 * 1024:
        f.write(f'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三{n}\r\nN:张;三{n};;;\r\nTEL;TYPE=CELL:138{n:08d}\r\n'
                f'EMAIL:u{n}@example.com\r\nNOTE:老客户 {n}\r\n')
        if n % 2 == 0:
            line = 'PHOTO;ENCODING=b;TYPE=JPEG:' + base64.b64encode(random.randbytes(30000)).decode()
            f.write(line[:75] + '\r\n')
            for i in range(75, len(line), 74):
                f.write(' ' + line[i:i + 74] + '\r\n')
        f.write('END:VCARD\r\n')
        n += 1
PY
rm -f empty.cds
"$tool" new empty.cds > /dev/null
for file in big.csv big.vcf; do
  for mode in --dry-run ""; do
    rm -f data.cds data.cds.bak
    cp empty.cds data.cds
    /usr/bin/time -v "$tool" import $mode "$file" data.cds > out.txt 2> time.txt
    peak=$(awk '/Maximum resident/ {print $NF}' time.txt)
    echo "$file ${mode:-import}: $((peak / 1024)) MB peak for $(($(stat -c %s "$file") / 1048576)) MB: $(cat out.txt)"
  done
done
