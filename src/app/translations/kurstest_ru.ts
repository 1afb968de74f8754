<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Help</name>
    <message>
        <source>Usage: kurstest [--results FOLDER] [--journal FILE] [--no-resume]</source>
        <translation>Использование: kurstest [--results ПАПКА] [--journal ФАЙЛ] [--no-resume]</translation>
    </message>
    <message>
        <source>Gives one student at a time a timed multiple-choice test. The questions
are read from Quest.bse (first course) and Quest2.bse (second course)
in the current folder.

  --results FOLDER  put the record of every ended attempt, with each
                    answer, in FOLDER as a file of its own; the folder
                    may be shared by the machines of a class
  --journal FILE    add a line for every ended attempt to FILE, a CSV
                    table (a relative FILE is in the current folder)
  --no-resume       never offer to take up an attempt that a crash or a
                    power cut interrupted (its record is made all the same)
  --help            show this help
  --version         show the version

A record that cannot reach its folder or journal at once is kept on this
computer and sent later. With either option, the attempt under way is kept
on this computer as it runs: after a crash, the next start makes a record
of it, and the student may take it up again where it stopped.</source>
        <translation>Проводит тест с выбором ответа и ограничением времени; тест проходит один
студент за раз. Вопросы читаются из Quest.bse (первый курс) и Quest2.bse
(второй курс) в текущей папке.

  --results ПАПКА   сохранять запись о каждой законченной попытке, с каждым
                    ответом, отдельным файлом в ПАПКЕ; эту папку могут
                    делить между собой компьютеры класса
  --journal ФАЙЛ    добавлять строку о каждой законченной попытке в ФАЙЛ,
                    таблицу CSV (относительный путь отсчитывается от текущей
                    папки)
  --no-resume       не предлагать продолжить попытку, прерванную сбоем или
                    отключением питания (запись о ней всё равно делается)
  --help            показать эту справку
  --version         показать версию

Запись, которую не удалось сразу доставить в папку или журнал, хранится на
этом компьютере и отправляется позже. С любым из этих параметров идущая
попытка сохраняется на этом компьютере по ходу: после сбоя следующий запуск
делает о ней запись, и студент может продолжить её с того места, где она
остановилась.</translation>
    </message>
</context>
</TS>
